/*
 * Checks how the route manager keeps a player's progress in the preferences and how it starts,
 * resumes, completes and resets a route. The static key and marker functions are called directly;
 * the other tests build a RouteManagerWorld and drive it frame by frame. Preferences are the state
 * shared by test and manager, so visits, markers and the player's id have to be stored before the
 * first Step, which starts the manager and spawns its route. Unless a test sets the mode, the
 * manager uses the anchored placement, whose keys carry "__anclada" after the route's id.
 */
#include "game/routes/route_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine/base/iso_time.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/store/preference_store.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/accounts/kemu_session_store.h"
#include "game/map/geo_anchored_building.h"
#include "tests/support/route_manager_world.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

// The player's id is read from the preferences at each call. A missing, zero or negative id gives
// u0, so -3 shares its key with nobody signed in.
TEST(RouteManagerTest, TheSavedGuideKeyIsScopedToTheSignedInPlayer) {
  test::TestWorld world;
  EXPECT_EQ(RouteManager::ClaveGuiaActiva(), "RM_GuiaActiva_u0") << "nobody signed in";
  const struct {
    std::int32_t id;
    const char* key;
  } cases[] = {{42, "RM_GuiaActiva_u42"}, {0, "RM_GuiaActiva_u0"}, {-3, "RM_GuiaActiva_u0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    engine::Prefs::SetInt(KemuSessionStore::IdJugadorKey, c.id);
    EXPECT_EQ(RouteManager::ClaveGuiaActiva(), c.key);
  }
}

TEST(RouteManagerTest, BorrarGuiaGuardadaDeletesOnlyThatKeyAndSaves) {
  test::TestWorld world;
  // With -3 the key in use is u0. The u3 entry below would be hit if the minus sign were merely
  // dropped.
  engine::Prefs::SetInt(KemuSessionStore::IdJugadorKey, -3);
  engine::Prefs::SetString("RM_GuiaActiva_u0", "centro|2027-01-15T08:00:00.0000000Z");
  engine::Prefs::SetString("RM_GuiaActiva_u3", "centro|2027-01-15T08:00:00.0000000Z");
  RouteManager::BorrarGuiaGuardada();
  EXPECT_FALSE(engine::Prefs::HasKey("RM_GuiaActiva_u0"));
  EXPECT_TRUE(engine::Prefs::HasKey("RM_GuiaActiva_u3"));
  // The test never saves the preferences itself, so finding the change in the file shows that the
  // deletion was written to disk and not just made in memory.
  const std::string file = test::ReadFile(world.dataPath() + "/prefs.json");
  EXPECT_NE(file.find("RM_GuiaActiva_u3"), std::string::npos) << "saved";
  EXPECT_EQ(file.find("RM_GuiaActiva_u0"), std::string::npos);
}


using engine::LogLevel;
using std::chrono::hours;
using std::chrono::minutes;

// The key is built as "RM_Visited_u", the player, the route, "__anclada" only for the anchored
// placement, and the building. Stored visits depend on this exact text: a change in format would
// lose them. A null route or building falls back to "ruta" and "edificio".
TEST(RouteManagerTest, VisitedKeysNameTheAccountRoutePlacementAndBuilding) {
  test::TestWorld world;
  RouteDefinition centro;
  centro.routeId = "centro";
  RouteDefinition unnamed;
  unnamed.assetName = "ruta_vieja";  // no id: the asset's name stands for it
  BuildingDefinition b03;
  b03.buildingId = "B03";
  const struct {
    std::int32_t player;
    const RouteDefinition* route;
    bool anchored;
    const BuildingDefinition* building;
    const char* key;
  } cases[] = {
      {42, &centro, true, &b03, "RM_Visited_u42_centro__anclada_B03"},
      {42, &centro, false, &b03, "RM_Visited_u42_centro_B03"},
      {0, &centro, true, &b03, "RM_Visited_u0_centro__anclada_B03"},
      {-5, &centro, false, &b03, "RM_Visited_u0_centro_B03"},
      {7, &unnamed, false, &b03, "RM_Visited_u7_ruta_vieja_B03"},
      {7, nullptr, true, nullptr, "RM_Visited_u7_ruta__anclada_edificio"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The player is not an argument of VisitedKey, so each case stores its id first.
    engine::Prefs::SetInt(KemuSessionStore::IdJugadorKey, c.player);
    EXPECT_EQ(RouteManager::VisitedKey(c.route, c.anchored, c.building), c.key);
  }
}

TEST(RouteManagerTest, MarcadorVigenteReadsTheRouteAndAStrictUtcTime) {
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1798675200));  // 2026-12-31T00:00Z
  // One tick is used to step just past a limit: a marker exactly two hours old resumes, and one a
  // tick older does not.
  const engine::IsoTicks tick(1);
  const auto at = [&](auto offset) { return "centro|" + engine::FormatIsoUtc(now + offset); };
  // A marker resumes when its route matches and its age is from zero to two hours, both ends
  // included. With an offset the time is turned into UTC first: 00:30+02:00 is 22:30 the day
  // before, 1.5 h old, while 00:30+05:00 is 19:30, 4.5 h old. The three 23:30 rows are only half
  // an hour old, so what refuses them is the form or the route id, not the age.
  const struct {
    std::string value;
    bool resumes;
  } cases[] = {
      {at(-hours(2)), true},
      {at(-hours(2) - tick), false},
      {at(std::chrono::seconds(0)), true},
      {at(tick), false},                           // after now: a clock set back, or another device's
      {"centro|2026-12-31T00:30:00+02:00", true},   // 22:30 UTC the day before
      {"centro|2026-12-31T00:30:00+05:00", false},  // 19:30 UTC the day before
      {"centro|2026-12-30T23:30:00", false},        // no zone
      {"centro|2026-12-30T23:30:00Z|x", false},
      {"centro__anclada|2026-12-30T23:30:00Z", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RouteManager::MarcadorVigente(c.value, "centro", now), c.resumes);
  }
}

// The frame, counted from the manager's creation, in which a saved guide
// resumed (OnRouteStarted), or -1 when it did not within six frames. The
// guide is `marker(the wall clock when the manager starts)`, saved before the
// map scene starts; the route "centro" is in the anchored placement.
int ResumeFrame(const std::function<std::string(std::chrono::system_clock::time_point)>& marker) {
  test::RouteManagerWorld w(test::RouteGuideWorld::Options{.startGps = false});
  // Cast to the clock's own duration, because adding a floating-point duration would change the
  // type of the time point passed to `marker`.
  const auto firstFrame = std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::duration<double>(test::RouteGuideWorld::kDt));
  // The first Step moves the clock on by one frame before the manager reads it. Without adding
  // that frame here, the marker of exactly two hours would be a frame too old and would be
  // refused.
  engine::Prefs::SetString("RM_GuiaActiva_u0", marker(w.world.clock().WallNow() + firstFrame));
  RouteManager& m =
      w.AddRouteManager([&](RouteManager& r) { r.routes = {w.Route("centro", {w.BuildingNear("B1", 40, 0)})}; });
  int frame = 0, startedAt = -1;
  // The callback sees `frame` by reference, so it reads the frame being stepped. Only the first
  // start is kept; a later one cannot overwrite it.
  m.OnRouteStarted.Subscribe([&](const RouteDefinitionRef&) {
    if (startedAt < 0) startedAt = frame;
  });
  for (frame = 1; frame <= 6; ++frame) w.Step();
  // The log line has to agree with the event: once when the guide resumed, and not at all when the
  // marker was refused.
  EXPECT_EQ(w.log.count(LogLevel::Info, "[RouteManager] Retomando la guia que estaba activa antes de cerrarse la app."),
            startedAt > 0 ? 1 : 0);
  return startedAt;
}

TEST(RouteManagerResumeTest, ASavedGuideResumesTwoFramesAfterStartWhenRecentAndOfThisPlacement) {
  using Marker = std::function<std::string(std::chrono::system_clock::time_point)>;
  // The returned function copies the id and the offset, since it is called later, from
  // ResumeFrame, when these parameters are gone.
  const auto written = [](const std::string& routeId, std::chrono::system_clock::duration offset) -> Marker {
    return [=](auto now) { return routeId + "|" + engine::FormatIsoUtc(now + offset); };
  };
  const auto text = [](std::string value) -> Marker { return [=](auto) { return value; }; };
  // The route id in the marker includes the placement, so a five-minute-old "centro" is refused
  // here although its time is fine.
  const struct {
    const char* what;
    Marker marker;
    int frame;
  } cases[] = {
      // Frame 1 starts the manager; two frames later the guide resumes.
      {"1 h 59 min before", written("centro__anclada", -(hours(1) + minutes(59))), 3},
      {"exactly 2 h before", written("centro__anclada", -hours(2)), 3},
      {"2 h 1 min before", written("centro__anclada", -(hours(2) + minutes(1))), -1},
      {"the test placement's", written("centro", -minutes(5)), -1},
      {"in the future", written("centro__anclada", minutes(10)), -1},
      {"no bar", text("centro__anclada"), -1},
      {"an unparsable time", text("centro__anclada|ayer a las cinco"), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ResumeFrame(c.marker), c.frame);
  }
}

TEST(RouteManagerTest, LegacyKeysMoveToTheSignedInPlayerOnce) {
  // Both runs store the same old keys, which name no player, and differ only in who is signed in.
  const auto run = [](std::int32_t player, auto check) {
    test::RouteManagerWorld w(test::RouteGuideWorld::Options{.startGps = false});
    engine::Prefs::SetInt(KemuSessionStore::IdJugadorKey, player);
    engine::Prefs::SetInt("RM_Visited_centro__anclada_B1", 1);
    engine::Prefs::SetInt("RM_Visited_centro__anclada_B2", 1);
    engine::Prefs::SetInt("RM_Visited_u42_centro__anclada_B2", 5);  // the player's own value wins
    // A visit from the test placement. The manager runs in the anchored one, so this shows that
    // the move covers both placements and not just the active one.
    engine::Prefs::SetInt("RM_Visited_centro_B2", 1);
    engine::Prefs::SetString("RM_GuiaActiva_centro", "centro|2026-12-30T23:00:00.0000000Z");
    engine::Prefs::SetString("RM_GuiaActiva_centro__anclada", "x");
    w.AddRouteManager([&](RouteManager& r) {
      // The null route and the null building are there to be skipped: the migration walks every
      // route's buildings and must not stop or fail at an empty entry. Index 1 is the real route.
      r.routes = {nullptr, w.Route("centro", {w.BuildingNear("B1", 40, 0), nullptr, w.BuildingNear("B2", 80, 0)})};
      r.activeRouteIndex = 1;
    });
    w.Step();
    check(w);
  };

  run(42, [](test::RouteManagerWorld& w) {
    EXPECT_EQ(engine::Prefs::GetInt("RM_Visited_u42_centro__anclada_B1"), 1);
    // Both an old and a new value existed for B2. The new one, 5, is kept, and the old key is
    // still deleted below, so the move is not tried again at the next start.
    EXPECT_EQ(engine::Prefs::GetInt("RM_Visited_u42_centro__anclada_B2"), 5);
    EXPECT_EQ(engine::Prefs::GetInt("RM_Visited_u42_centro_B2"), 1);
    for (const char* legacy : {"RM_Visited_centro__anclada_B1", "RM_Visited_centro__anclada_B2", "RM_Visited_centro_B2",
                               "RM_GuiaActiva_centro", "RM_GuiaActiva_centro__anclada"}) {
      EXPECT_FALSE(engine::Prefs::HasKey(legacy)) << legacy;
    }
    EXPECT_FALSE(engine::Prefs::HasKey("RM_GuiaActiva_u42")) << "an old marker is not carried over";
    const std::string file = test::ReadFile(w.world.dataPath() + "/prefs.json");
    EXPECT_NE(file.find("RM_Visited_u42_centro__anclada_B1"), std::string::npos) << "saved";
    EXPECT_EQ(file.find("RM_Visited_centro_B2"), std::string::npos);
    // Migrated before the spawn: B1 counts as visited, so B2 (the anchored
    // route's second building, the empty entry left out) is next.
    EXPECT_EQ(w.manager->CurrentBuildingIndex(), 1);
  });

  // Without a player the old keys stay as they are, so a later sign-in can still claim them. They
  // are not read as visits either, which is why the route begins at building 0.
  run(0, [](test::RouteManagerWorld& w) {
    EXPECT_TRUE(engine::Prefs::HasKey("RM_Visited_centro__anclada_B1")) << "nobody to migrate to";
    EXPECT_TRUE(engine::Prefs::HasKey("RM_GuiaActiva_centro"));
    EXPECT_FALSE(engine::Prefs::HasKey("RM_Visited_u0_centro__anclada_B1"));
    EXPECT_EQ(w.manager->CurrentBuildingIndex(), 0);
  });
}

TEST(RouteManagerTest, OneManagerPerSceneWithItsBuildingsRootAndTestScale) {
  test::RouteManagerWorld w(test::RouteGuideWorld::Options{.startGps = false});
  EXPECT_EQ(RouteManager::Instance(), nullptr);
  // No Step has run yet when the checks below are made: the instance, the static test scale and
  // the buildings' root are set as the manager is created, not at its start.
  RouteManager& first = w.AddRouteManager([](RouteManager& r) { r.escalaDistanciasPruebas = 0.5f; });
  EXPECT_EQ(RouteManager::Instance(), &first);
  EXPECT_FLOAT_EQ(GeoAnchoredBuilding::EscalaOffsetsPruebas, 0.5f);
  ASSERT_TRUE(first.buildingsParent);
  EXPECT_EQ(first.buildingsParent->gameObject().name(), "RouteBuildings");
  EXPECT_EQ(first.buildingsParent->parent(), nullptr) << "a root, not under the map";

  // The reference turns false when the object is destroyed, which is how the check after the Step
  // can tell that the second manager is gone.
  engine::Ref<engine::GameObject> secondObject = w.world.engine().CreateObject("Otro");
  RouteManager* second = secondObject->AddComponent<RouteManager>();
  EXPECT_NE(second, nullptr);
  w.Step();
  EXPECT_FALSE(secondObject) << "a second manager destroys its object";
  EXPECT_EQ(RouteManager::Instance(), &first);

  // Counted before the manager is destroyed, because others may listen to the guide too. Exactly
  // one listener has to go; one left behind would call into a destroyed manager.
  const std::size_t arrivalListeners = w.guide->OnRouteReachedTarget.Count();
  w.world.engine().Destroy(&first.gameObject());
  w.Step();
  EXPECT_EQ(RouteManager::Instance(), nullptr) << "a destroyed manager is absent";
  EXPECT_EQ(w.guide->OnRouteReachedTarget.Count(), arrivalListeners - 1) << "it stops hearing the guide";
}

TEST(RouteManagerTest, StartWithoutAGuideOrRoutesWarns) {
  test::RouteManagerWorld w(test::RouteGuideWorld::Options{.startGps = false});
  // The false leaves out the guide, as the warning expected after the first frame shows. The
  // manager has to start without it.
  RouteManager& m = w.AddRouteManager({}, false);
  w.Step();
  EXPECT_EQ(w.log.count(LogLevel::Warning, "[RouteManager] No se encontro RouteGuideManager en la escena."), 1);
  EXPECT_EQ(m.CurrentRoute(), nullptr);
  EXPECT_EQ(m.RutaActivaParaMostrar(), nullptr);
  m.StartActiveRoute();
  EXPECT_EQ(w.log.count(LogLevel::Warning, "[RouteManager] No hay rutas configuradas en el Inspector."), 1);
  m.routes = {w.Route("centro", {w.BuildingNear("B1", 40, 0)})};
  // With a single route only index 0 is valid. The start warns and returns, leaving no route
  // active.
  m.activeRouteIndex = 1;
  m.StartActiveRoute();
  EXPECT_EQ(w.log.count(LogLevel::Warning, "[RouteManager] activeRouteIndex fuera de rango."), 1);
  EXPECT_FALSE(m.HasActiveRoute());
}

// A started route's events, and what a reset puts back.
class RouteManagerRunTest : public ::testing::Test {
 protected:
  RouteManagerRunTest() {
    route = w.Route("centro", {w.BuildingNear("B1", 40, 0), w.BuildingNear("B2", 80, 0)});
    other = w.Route("puerto", {w.BuildingNear("P1", -40, 0)});
  }
  // Subscribes before the first Step, so that an event raised during the manager's start would be
  // recorded as well.
  RouteManager& Add() {
    RouteManager& m = w.AddRouteManager([&](RouteManager& r) { r.routes = {route, other}; });
    m.OnRouteStarted.Subscribe([this](const RouteDefinitionRef& r) { started.push_back(r->ResolvedId()); });
    m.OnRouteCompleted.Subscribe([this](const RouteDefinitionRef& r) { completed.push_back(r->ResolvedId()); });
    w.Step();
    return m;
  }
  // Call before Add: the manager reads the visits when it spawns.
  static void MarkVisited(const std::string& building) {
    engine::Prefs::SetInt("RM_Visited_u0_centro__anclada_" + building, 1);
  }

  test::RouteManagerWorld w{test::RouteGuideWorld::Options{.startGps = false}};
  RouteDefinitionRef route, other;
  std::vector<std::string> started, completed;
};

TEST_F(RouteManagerRunTest, StartRaisesStartedOncePerSpawn) {
  RouteManager& m = Add();
  EXPECT_FALSE(m.HasActiveRoute()) << "spawned, not started";
  ASSERT_NE(m.CurrentRoute(), nullptr);
  EXPECT_EQ(m.RutaActivaParaMostrar(), m.CurrentRoute());
  EXPECT_EQ(m.TotalBuildingsInCurrentRoute(), 2);
  EXPECT_EQ(m.CurrentBuildingIndex(), 0);
  // The anchored route is a run-time copy, but it holds the same definitions, so comparing
  // pointers works for buildings where it would not for the route.
  EXPECT_EQ(m.CurrentBuildingDefinition(), route->buildings[0]);
  // The second call finds the route already started and raises nothing: two calls, one event.
  m.StartActiveRoute();
  m.StartActiveRoute();
  EXPECT_EQ(started, std::vector<std::string>{"centro"});
  EXPECT_TRUE(m.HasActiveRoute());

  m.activeRouteIndex = 1;  // takes effect at the next start
  EXPECT_EQ(m.CurrentRoute()->ResolvedId(), "centro");
  m.StartActiveRoute();
  EXPECT_EQ(started, (std::vector<std::string>{"centro", "puerto"}));
  EXPECT_EQ(m.CurrentRoute()->ResolvedId(), "puerto");
  EXPECT_TRUE(completed.empty());
}

TEST_F(RouteManagerRunTest, ACompletedRouteReportsCompletionUntilReset) {
  // With both buildings visited there is no current building, so the index is -1 and the instance
  // is null. Starting such a route raises completed instead of started.
  MarkVisited("B1");
  MarkVisited("B2");
  engine::Prefs::SetString("RM_GuiaActiva_u0", "centro__anclada|2026-12-30T23:59:00.0000000Z");
  RouteManager& m = Add();
  EXPECT_TRUE(m.IsRouteCompleted());
  EXPECT_EQ(m.CurrentBuildingIndex(), -1);
  EXPECT_EQ(m.CurrentBuildingInstance(), nullptr);
  m.StartActiveRoute();
  EXPECT_EQ(completed, std::vector<std::string>{"centro"});
  EXPECT_TRUE(started.empty());

  m.ResetActiveRoute();
  EXPECT_FALSE(engine::Prefs::HasKey("RM_Visited_u0_centro__anclada_B1"));
  EXPECT_FALSE(engine::Prefs::HasKey("RM_Visited_u0_centro__anclada_B2"));
  const std::string marker = engine::Prefs::GetString("RM_GuiaActiva_u0");
  EXPECT_TRUE(marker.starts_with("centro__anclada|")) << "written again by the restarted route";
  // The reset starts the route, and that writes a marker with the present time. A value still
  // equal to the one stored above would mean the old guide had been left in place.
  EXPECT_NE(marker, "centro__anclada|2026-12-30T23:59:00.0000000Z");
  EXPECT_EQ(test::ReadFile(w.world.dataPath() + "/prefs.json").find("RM_Visited_u0"), std::string::npos) << "saved";
  EXPECT_FALSE(m.IsRouteCompleted());
  EXPECT_EQ(m.CurrentBuildingIndex(), 0);
  for (const auto& slot : m.spawnedBuildings()) EXPECT_FALSE(slot->IsVisited);
  EXPECT_EQ(started, std::vector<std::string>{"centro"});
  // Unlike StartActiveRoute, which raises started once per spawn, a reset raises it each time,
  // even when the route had only just been restarted.
  m.ResetActiveRoute();
  EXPECT_EQ(started, (std::vector<std::string>{"centro", "centro"})) << "every reset restarts";
}

TEST_F(RouteManagerRunTest, ResetEndsTheRunningDialogueAndRespawnsAChangedSet) {
  RouteManager& m = Add();
  m.StartActiveRoute();
  auto hola = std::make_shared<CharacterDialogueSO>();
  hola->lines.emplace_back().text = "Hola";
  ASSERT_TRUE(w.dialogue->StartDialogue(hola));
  // Held to see whether B1's object is replaced: the name stays "B1" either way, so the name alone
  // would not show it.
  engine::Ref<engine::GameObject> oldB1 = &m.spawnedBuildings()[0]->gameObject();
  // The objects standing now were spawned for the anchored placement. With the mode changed, the
  // reset cannot simply clear their visits and has to spawn again.
  m.modoColocacion = BuildingPlacementMode::PruebasCercaDelJugador;
  m.ResetActiveRoute();
  EXPECT_FALSE(w.dialogue->IsDialogueActive());
  EXPECT_EQ(started, (std::vector<std::string>{"centro", "centro"}));
  w.Step();
  EXPECT_FALSE(oldB1) << "the other placement's buildings are spawned anew";
  ASSERT_EQ(m.spawnedBuildings().size(), 2u);
  EXPECT_EQ(m.spawnedBuildings()[0]->gameObject().name(), "B1");
}

TEST_F(RouteManagerRunTest, StoppingTheGuideForgetsTheSavedGuide) {
  RouteManager& m = Add();
  // Stored after Add, so the manager's start has not seen it. The notification deletes it, so that
  // a guide the player stopped is not resumed at the next launch.
  engine::Prefs::SetString("RM_GuiaActiva_u0", "centro__anclada|2026-12-30T23:59:00.0000000Z");
  m.NotificarGuiaDetenidaPorJugador();
  EXPECT_FALSE(engine::Prefs::HasKey("RM_GuiaActiva_u0"));
}

}  // namespace
}  // namespace kemu
