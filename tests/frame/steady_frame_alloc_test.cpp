// A steady frame allocates nothing on the heap: the map following the walker,
// its tiles asked for and drawn, the guide trimming and drawing the route and
// animating its marker. Counted with the replaced operator new of this test
// executable (counting_allocator.cpp).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/device/memory_sampler.h"
#include "engine/mapview/map_view.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/trigger_listener.h"
#include "engine/scene/time.h"
#include "engine/store/preference_store.h"
#include "game/accounts/connectivity_service.h"
#include "game/core/kemu_accessibility.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/map/map_memory_guardian.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_manager.h"
#include "tests/frame/counting_allocator.h"
#include "tests/support/sample_walk.h"

namespace kemu::test {
namespace {

// Keeps the compiler from leaving out a new and delete pair it can see whole.
void Keep(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

TEST(AllocationCountTest, CountsEveryFormOfNewOnItsOwnThreadOnly) {
  struct alignas(64) Wide {
    char bytes[64];
  };
  AllocationCount count;
  {
    auto p = std::make_unique<int>(1);
    Keep(p.get());
    std::vector<int> v(100);
    Keep(v.data());
    auto* wide = new Wide;
    Keep(wide);
    delete wide;
    auto* ints = new (std::nothrow) int[8];
    Keep(ints);
    delete[] ints;
  }
  const std::size_t own = count.allocations(), ownFreed = count.deallocations();
  std::thread([] {
    std::string s(100, 'x');
    Keep(s.data());
  }).join();
  const std::size_t withThread = count.allocations();
  count.Stop();
  std::string after(100, 'y');
  Keep(after.data());
  EXPECT_EQ(own, 4u) << count.Where();
  EXPECT_EQ(ownFreed, 4u);
  EXPECT_EQ(withThread - own, 1u) << "the thread's start-up state is made here; its string is not counted";
  EXPECT_EQ(count.allocations(), withThread) << "nothing after Stop";
}

TEST(SteadyFrameTest, AMemorySampleAllocatesNothing) {
  // The map's memory guard samples every two seconds of the steady frame.
  engine::MemorySampler sampler;
  ASSERT_TRUE(sampler.Sample().valid);
  AllocationCount count;
  const engine::MemorySample sample = sampler.Sample();
  count.Stop();
  EXPECT_TRUE(sample.valid);
  EXPECT_EQ(count.allocations(), 0u) << count.Where();
}

TEST(SteadyFrameTest, GuidanceOnTheSampleWalkAllocatesNothing) {
  constexpr double kDt = 1.0 / 60;
  constexpr const char* kAreaDownload = "Pidiendo red de calles del area";
  std::optional<engine::LogCapture> log;  // while waiting only: a captured line is stored on the heap
  log.emplace();
  TestWorld w;
  ASSERT_EQ(BootSampleWalk(w, {.speed = 8}), "");
  // The first building is visited; the guide leads to the second along the
  // baked leg, and its dialogues are over: a dialogue's start and end, like a
  // visit, are events, not the steady frame.
  kemu::RouteGuideManager* guide = nullptr;
  ASSERT_TRUE(w.StepUntil(
      [&] {
        guide = kemu::RouteGuideManager::Find();
        const auto* rutas = kemu::RouteManager::Instance();
        return guide && rutas && rutas->CurrentBuildingIndex() == 1 && guide->IsRouteActive() &&
               guide->LastRouteSource() == kemu::RouteSource::Baked &&
               !kemu::DialogueManager::Instance()->IsDialogueActive();
      },
      7200, kDt));
  auto* map = w.engine().FindObjectOfType<engine::MapView>();
  ASSERT_NE(map, nullptr);
  // The walker stands at the first door a while before walking on.
  const engine::GeoPoint door = map->center();
  ASSERT_TRUE(w.StepUntil([&] { return std::abs(map->center().lon - door.lon) > 1e-4; }, 3600, kDt));
  // Downloads of the streets around the walker are network work of their
  // own, not the frame (offline, each fails at once): one attempt each, and
  // the frames are measured just after one, a minute before the next may start.
  guide->settings.overpass.overpassMaxIntentos = 1;
  const int downloads = log->countContaining(kAreaDownload);
  ASSERT_TRUE(w.StepUntil([&] { return log->countContaining(kAreaDownload) > downloads; }, 4800, kDt));
  log.reset();
  // The connectivity probes are network work of their own every second or
  // so, not part of the frame: they are put off beyond the measured frames.
  if (auto* connectivity = kemu::ConnectivityService::Instance()) {
    connectivity->settings.intervaloConConexion = 3600;
    connectivity->settings.intervaloSinConexion = 3600;
  }
  // The memory guard measures every two seconds of the measured frames; its
  // breadcrumbs, every eight, are writes to the forensic file of their own.
  auto* guardian = kemu::MapMemoryGuardian::Instance();
  ASSERT_NE(guardian, nullptr);
  ASSERT_TRUE(guardian->enlazado());
  guardian->breadcrumbInterval = 3600;
  // A haptic is an event handed to the system's vibrator (recorded and
  // logged on this desktop), not the frame: the switch is off while the
  // runtime still watches the way to the next building.
  engine::Prefs::SetInt(kemu::KemuAccessibility::kClaveVibracion, 0);
  w.StepFor(3.0, kDt);  // the probe still due runs, the route's buffers reach their size
  const engine::GeoPoint before = map->center();
  const engine::TilePoint tileBefore = map->CenterTile(map->zoomLevel());

  AllocationCount count;
  w.StepFrames(300, kDt);
  count.Stop();

  EXPECT_EQ(count.allocations(), 0u) << count.Where();
  EXPECT_TRUE(guide->IsRouteActive()) << "the walk is still being guided";
  EXPECT_NE(map->center(), before) << "the map followed the walker";
  const engine::TilePoint tileAfter = map->CenterTile(map->zoomLevel());
  EXPECT_TRUE(std::floor(tileAfter.x) != std::floor(tileBefore.x) ||
              std::floor(tileAfter.y) != std::floor(tileBefore.y))
      << "the view crossed into new tiles";
}

// Walks back and forth along a row of triggers, counting what it hears.
struct Pacer : engine::Component, engine::TriggerListener {
  int enters = 0, exits = 0;
  void Update() override { transform().SetPosition({static_cast<float>(12 * std::sin(engine::Time::time())), 0, 0}); }
  void OnTriggerEnter(engine::Collider&) override { ++enters; }
  void OnTriggerExit(engine::Collider&) override { ++exits; }
};

TEST(SteadyFrameTest, TriggerContactsAllocateNothing) {
  TestWorld w;
  for (int i = -10; i <= 10; ++i) {
    engine::GameObject* o = w.engine().CreateObject("Trigger");
    o->transform().SetPosition({static_cast<float>(i), 0, 0});
    auto* box = o->AddComponent<engine::BoxCollider>();
    box->size = {0.5f, 1, 1};
    box->isTrigger = i % 2 == 0;
  }
  engine::GameObject* walker = w.engine().CreateObject("Walker");
  walker->AddComponent<engine::SphereCollider>()->radius = 0.2f;
  Pacer* pacer = walker->AddComponent<Pacer>();
  w.StepFor(7.0);  // once along the row and back: the contact lists reach their size
  const int entersBefore = pacer->enters;

  AllocationCount count;
  w.StepFrames(300);
  count.Stop();

  EXPECT_EQ(count.allocations(), 0u) << count.Where();
  EXPECT_GT(pacer->enters, entersBefore) << "the walker kept crossing triggers";
  EXPECT_LE(pacer->enters - pacer->exits, 1);
}

}  // namespace
}  // namespace kemu::test
