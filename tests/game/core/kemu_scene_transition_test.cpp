/*
 * Steps a simulated world through scene changes and checks the covering overlay: its opacity, the
 * brand card, the queued scene name and whether input is blocked. A typical test registers scenes
 * with a load time, boots the world, calls a static such as CargarEscena or Retener, then steps
 * frames and reads the state back through T(). Time moves only when a test steps the world, so the
 * limits below are tied to the lengths of the fade, the waits and the loads. The fixture records
 * finished loads by name, which shows their order and which requests were dropped.
 */
#include "game/core/kemu_scene_transition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/base/log.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/core/kemu_brand_colors.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

using test::CoreWorld;
using test::CoreWorldOptions;

struct KemuSceneTransitionTest : ::testing::Test {
  std::optional<CoreWorld> holder;
  CoreWorld& w;  // the same storage across Fresh()
  std::vector<std::string> loads;

  // The holder has to be declared before w, because this initializer builds the world inside it
  // and binds w to the result.
  KemuSceneTransitionTest() : w(holder.emplace()) { Listen(); }
  // A new engine in place of the current one, for each case of a table.
  void Fresh(CoreWorldOptions o = {}) {
    // Pointers and references into the old engine, such as the overlay behind T(), die here and
    // must be fetched again after the call.
    holder.reset();
    holder.emplace(std::move(o));
    loads.clear();
    // The subscription belonged to the engine just destroyed, so the new one needs its own or
    // loads would stay empty.
    Listen();
  }
  void Listen() {
    w.engine().scenes().sceneLoaded.Subscribe(
        [this](engine::Scene& s, engine::LoadSceneMode) { loads.push_back(s.name()); });
  }
  // Dereferences without a check: usable once Boot, Inicializar or CargarEscena has created the
  // overlay.
  KemuSceneTransition& T() { return *KemuSceneTransition::Instancia(); }
  engine::CanvasGroup& Grupo() { return *T().gameObject().GetComponent<engine::CanvasGroup>(); }
  void Step(double dt = 1.0 / 60.0) { w.world().Step(dt); }
  // Both conditions are needed: opacity is still 0 when a transition is just starting, and a stuck
  // cover can be opaque with no transition running. False means that maxFrames ran out first.
  bool StepUntilIdle(int maxFrames = 2000) {
    return w.world().StepUntil([&] { return !T().transicionEnCurso() && T().opacidad() <= 0.0f; }, maxFrames);
  }
};

TEST_F(KemuSceneTransitionTest, CoveringFadeFrameCountsFollowTheCappedStep) {
  struct Case {
    double fps;
    int frames;
  };
  // Twelve frames at 60 fps make a fade of 0.2 s. At 10 fps, uncapped frames of 0.1 s would finish
  // it in two; six frames fit a step capped at about 1/30 s, since 6 / 30 is 0.2 again.
  for (const Case c : {Case{10, 6}, Case{60, 12}}) {
    SCOPED_TRACE(c.fps);
    Fresh();
    CoreWorld& world = w;
    world.AddScene("Destino");
    world.Boot();
    world.world().Step(1.0 / c.fps);
    KemuSceneTransition::CargarEscena("Destino", false);
    auto& t = *KemuSceneTransition::Instancia();
    // The fade advances once in the calling frame, then once per frame.
    for (int i = 1; i < c.frames - 1; ++i) world.world().Step(1.0 / c.fps);
    // With c.frames at 6, the call made one advance and the loop four, so five of the six are done
    // and the cover must still be short of opaque.
    EXPECT_LT(t.opacidad(), 0.99f);
    world.world().Step(1.0 / c.fps);
    EXPECT_NEAR(t.opacidad(), 1.0f, 1e-4f);
    EXPECT_EQ(world.activeScene(), "Inicio") << "the load starts only once the screen is covered";
    ASSERT_TRUE(world.world().StepUntil([&] { return world.activeScene() == "Destino"; }, 10, 1.0 / c.fps));
  }
}

TEST_F(KemuSceneTransitionTest, OverlayIsBuiltOnceWithFadeAndCard) {
  w.Boot();
  // Boot has already made the overlay, so this call must find it and add no second one.
  KemuSceneTransition::Inicializar();
  EXPECT_EQ(w.engine().FindObjectsOfType<KemuSceneTransition>().size(), 1u);
  engine::GameObject& root = T().gameObject();
  EXPECT_EQ(root.name(), "KemuSceneTransition");
  EXPECT_TRUE(root.scene()->isPersistent());
  const auto* canvas = root.GetComponent<engine::Canvas>();
  EXPECT_EQ(canvas->sortingOrder, 999);
  const auto* scaler = root.GetComponent<engine::CanvasScaler>();
  EXPECT_EQ(scaler->referenceResolution.x, 1080);
  EXPECT_EQ(scaler->referenceResolution.y, 2340);
  EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
  EXPECT_EQ(Grupo().alpha, 0.0f);
  EXPECT_FALSE(Grupo().blocksRaycasts);

  // Looks at the direct children first and then at the grandchildren, so a name nested any deeper
  // comes back as null and fails the checks below.
  auto child = [&](const std::string& name) -> engine::GameObject* {
    for (auto* t : root.transform().children())
      if (t->gameObject().name() == name) return &t->gameObject();
    for (auto* t : root.transform().children())
      for (auto* g : t->gameObject().transform().children())
        if (g->gameObject().name() == name) return &g->gameObject();
    return nullptr;
  };
  ASSERT_NE(child("Fundido"), nullptr);
  // The fade image can catch touches by itself; it is the group's blocksRaycasts, false while
  // idle, that lets input through to the scene.
  EXPECT_TRUE(child("Fundido")->GetComponent<engine::Image>()->raycastTarget);
  for (const char* name : {"Marca", "Fondo", "LogoTexto", "Subtitulo", "Lema", "Pista"})
    EXPECT_NE(child(name), nullptr) << name;
  EXPECT_EQ(child("LogoTexto")->GetComponent<engine::Text>()->text, "KeMu");  // no logo sprite shipped
  const auto& tex = *child("Fondo")->GetComponent<engine::Image>()->sprite->texture;
  ASSERT_EQ(tex.width(), 1);
  ASSERT_EQ(tex.height(), 64);
  // Row 0 carries the lower colour and row 63 the upper one. Filling the rows in the other order
  // would turn the backdrop upside down.
  EXPECT_EQ(tex.GetPixel32(0, 0), engine::Color32::From(KemuSceneTransition::FondoAbajo));
  EXPECT_EQ(tex.GetPixel32(0, 63), engine::Color32::From(KemuSceneTransition::FondoArriba));
}

// An empty name must not start a fade even though the card is asked for: five frames later nothing
// is running and the overlay is still transparent.
TEST_F(KemuSceneTransitionTest, EmptyNameOnlyCreatesTheOverlay) {
  ASSERT_EQ(KemuSceneTransition::Instancia(), nullptr) << "not booted: no start hook made it";
  KemuSceneTransition::CargarEscena("", true);
  ASSERT_NE(KemuSceneTransition::Instancia(), nullptr);
  w.world().StepFrames(5);
  EXPECT_FALSE(T().transicionEnCurso());
  EXPECT_EQ(T().opacidad(), 0.0f);
}

TEST_F(KemuSceneTransitionTest, UnknownSceneWarnsAndUncoversTheSceneShowing) {
  w.Boot();
  engine::LogCapture log;
  KemuSceneTransition::CargarEscena("NoExiste", false);
  // A failed load still has to run the uncovering fade and unblock input, otherwise the player
  // would be left behind an opaque screen.
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "KemuSceneTransition: no se pudo cargar la escena 'NoExiste'."), 1);
  EXPECT_EQ(w.activeScene(), "Inicio");
  EXPECT_FALSE(Grupo().blocksRaycasts);
}

// Requests during a load: the later name wins, the card shows when either asked.
TEST_F(KemuSceneTransitionTest, TwoRequestsDuringOneLoad) {
  struct Case {
    // marcaB and marcaC say whether the request for B or C asks for the card; tarjeta is whether
    // it should appear. The second case shows that B's wish outlives B's name, which C replaces.
    bool marcaB, marcaC, tarjeta;
  };
  for (const Case c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.marcaB << c.marcaC);
    Fresh();
    CoreWorld& world = w;
    world.AddScene("A", 0.15);
    world.AddScene("B");
    world.AddScene("C");
    world.Boot();
    // Drops whatever booting recorded, so the comparison below sees just the requested scenes.
    loads.clear();
    KemuSceneTransition::CargarEscena("A", false);
    auto& t = *KemuSceneTransition::Instancia();
    // The covering fade takes about 0.2 s and A loads for 0.15 s, so at 0.25 s the load is still
    // running and both requests have to queue.
    world.world().StepFor(0.25);  // covered, A loading; covered in all for under 0.6 s
    KemuSceneTransition::CargarEscena("B", c.marcaB);
    KemuSceneTransition::CargarEscena("C", c.marcaC);
    EXPECT_EQ(t.pendiente(), "C");
    // The peak is tracked frame by frame because the card may already be gone when the transition
    // ends.
    float maxMarca = 0;
    ASSERT_TRUE(world.world().StepUntil(
        [&] {
          maxMarca = std::max(maxMarca, t.opacidadMarca());
          return !t.transicionEnCurso();
        },
        600));
    EXPECT_EQ(loads, (std::vector<std::string>{"A", "C"}));
    if (c.tarjeta)
      EXPECT_GT(maxMarca, 0.3f);
    else
      EXPECT_EQ(maxMarca, 0.0f);
  }
}

// Without a limit on chained loads, scenes that keep asking for another one could hold the screen
// covered endlessly.
TEST_F(KemuSceneTransitionTest, SixChainedRequestsRunFourChainedLoadsThenANewTransition) {
  // Each scene asks for the next while it is being loaded.
  for (int i = 0; i < 6; ++i) {
    const std::string next = i < 5 ? "S" + std::to_string(i + 1) : "";
    w.AddScene("S" + std::to_string(i), 0.1, [next](engine::Engine&, engine::Scene&) {
      if (!next.empty()) KemuSceneTransition::CargarEscena(next, false);
    });
  }
  w.Boot();
  loads.clear();
  KemuSceneTransition::CargarEscena("S0", false);
  float minBetween4And5 = 1.0f, minBefore4 = 1.0f;
  ASSERT_TRUE(w.world().StepUntil(
      [&] {
        // The list grows as loads finish. Sizes 1 to 4 span the time from S0 being in until S4 is,
        // under one unbroken cover. Size 5 means that S5 is still to come, and there the overlay
        // has to reach 0 before it covers again.
        if (loads.size() >= 1 && loads.size() < 5) minBefore4 = std::min(minBefore4, T().opacidad());
        if (loads.size() == 5) minBetween4And5 = std::min(minBetween4And5, T().opacidad());
        return loads.size() == 6 && !T().transicionEnCurso();
      },
      2000))
      << testing::PrintToString(loads);
  EXPECT_EQ(loads, (std::vector<std::string>{"S0", "S1", "S2", "S3", "S4", "S5"}));
  EXPECT_GT(minBefore4, 0.99f) << "S0 and the 4 chained loads stay covered";
  EXPECT_EQ(minBetween4And5, 0.0f) << "the sixth runs in a new transition after uncovering";
  EXPECT_TRUE(T().pendiente().empty());
}

TEST_F(KemuSceneTransitionTest, RetenerHoldsAfterTheLoadUntilItsDeadline) {
  w.AddScene("A");
  w.Boot();
  KemuSceneTransition::Retener();
  w.world().StepFor(5.0);
  EXPECT_EQ(T().opacidad(), 0.0f) << "a hold alone shows nothing";
  EXPECT_TRUE(T().retenido());
  KemuSceneTransition::CargarEscena("A", false);
  w.world().StepFor(6.8);  // 11.8 s after Retener
  EXPECT_EQ(w.activeScene(), "A");
  EXPECT_EQ(T().opacidad(), 1.0f);
  EXPECT_GT(T().opacidadMarca(), 0.99f) << "the card shows while held";
  // Now 12.1 s after Retener, so the deadline falls between the two checks. It counts from the
  // Retener call: the scene change started 5 s later and did not extend it.
  w.world().StepFor(0.3);
  EXPECT_FALSE(T().retenido());
  ASSERT_TRUE(StepUntilIdle(60));
}

TEST_F(KemuSceneTransitionTest, HoldEndsWithLiberarOrAPendingRequest) {
  w.AddScene("A");
  w.AddScene("B");
  w.Boot();
  KemuSceneTransition::Retener();
  KemuSceneTransition::CargarEscena("A", false);
  // Two seconds are ample for A to load and uncover by itself, so an opaque screen here is the
  // work of the hold.
  w.world().StepFor(2.0);
  EXPECT_EQ(T().opacidad(), 1.0f);
  KemuSceneTransition::CargarEscena("B", true);  // a pending name leaves the hold
  ASSERT_TRUE(w.world().StepUntil([&] { return w.activeScene() == "B"; }, 30));
  EXPECT_FALSE(T().retenido());
  ASSERT_TRUE(StepUntilIdle(60));

  KemuSceneTransition::Retener();
  KemuSceneTransition::CargarEscena("A", false);
  w.world().StepFor(2.0);
  EXPECT_EQ(T().opacidad(), 1.0f);
  KemuSceneTransition::Liberar();
  EXPECT_TRUE(StepUntilIdle(40));
}

TEST_F(KemuSceneTransitionTest, CardShowsUnaskedAfterCoveringForSixTenths) {
  w.AddScene("Lenta", 1.0);
  w.Boot();
  KemuSceneTransition::CargarEscena("Lenta", false);
  // Opaque (> 0.9) about 0.15 s into the covering fade.
  w.world().StepFor(0.7);
  EXPECT_EQ(T().opacidadMarca(), 0.0f);
  // Opaque at 0.15 s plus the 0.6 s wait gives 0.75 s: the check at 0.7 s comes just before the
  // card and the one at 0.9 s just after. The load of 1 s keeps the screen covered throughout.
  w.world().StepFor(0.2);
  EXPECT_GT(T().opacidadMarca(), 0.0f);
  EXPECT_EQ(T().subtitulo(), "Explora Sarvena con KeMu");
  EXPECT_EQ(T().lema(), "¡Cada calle guarda una historia!");
}

// With an empty resources folder the card must still appear, its two lines blank instead of
// showing a key or a placeholder.
TEST_F(KemuSceneTransitionTest, CardLinesStayEmptyWithoutTheirStrings) {
  test::TempFolder emptyResources;
  CoreWorldOptions o;
  o.resourcesRoot = emptyResources.path();
  Fresh(o);
  CoreWorld& world = w;
  world.AddScene("A");
  world.Boot();
  KemuSceneTransition::CargarEscena("A", true);
  world.world().StepFor(0.3);
  auto& t = *KemuSceneTransition::Instancia();
  EXPECT_GT(t.opacidadMarca(), 0.0f);
  EXPECT_EQ(t.subtitulo(), "");
  EXPECT_EQ(t.lema(), "");
}

TEST_F(KemuSceneTransitionTest, ForcedReleaseUncoversAfterOneAndAHalfSeconds) {
  w.Boot();
  KemuSceneTransition::Inicializar();
  // Writing the alpha directly imitates a stuck cover: opaque, with no transition running that
  // would lift it.
  Grupo().alpha = 1.0f;
  Step();
  // One frame plus 1.45 s is about 1.47 s, just under the 1.5 s wait; the 0.1 s step further down
  // takes it to about 1.57 s, just past it.
  w.world().StepFor(1.45);
  EXPECT_EQ(T().opacidad(), 1.0f);
  EXPECT_FALSE(T().liberando());
  w.world().StepFor(0.1);
  EXPECT_TRUE(T().liberando());
  w.world().StepFor(0.3);
  EXPECT_EQ(T().opacidad(), 0.0f);
  EXPECT_FALSE(T().liberando());
  EXPECT_FALSE(Grupo().blocksRaycasts);
}

// The forced release must not keep fading (and finally unblock input) under a
// transition that started while it ran.
TEST_F(KemuSceneTransitionTest, TransitionStopsARunningForcedRelease) {
  w.AddScene("A", 1.0);
  w.Boot();
  KemuSceneTransition::Inicializar();
  Grupo().alpha = 1.0f;
  // Catches the release partway, so the new transition has to start from a half-covered screen.
  ASSERT_TRUE(w.world().StepUntil([&] { return T().opacidad() < 0.6f; }, 200));
  KemuSceneTransition::CargarEscena("A", false);
  EXPECT_FALSE(T().liberando());
  float previous = T().opacidad();
  // Thirty frames are 0.5 s while A loads for 1 s, so no uncovering is due inside the loop and the
  // opacity may only rise or hold.
  for (int i = 0; i < 30; ++i) {
    Step();
    EXPECT_GE(T().opacidad(), previous - 1e-6f) << "frame " << i;
    EXPECT_TRUE(Grupo().blocksRaycasts) << "frame " << i;
    previous = T().opacidad();
  }
  EXPECT_EQ(T().opacidad(), 1.0f);
}

// A transition whose routine died must not leave later scene changes queued
// behind it forever, nor the screen covered.
TEST_F(KemuSceneTransitionTest, DeadTransitionDoesNotBlockLaterChanges) {
  w.AddScene("A", 1.0);
  w.AddScene("B");
  w.Boot();
  KemuSceneTransition::CargarEscena("A", false);
  // Past the fade of 0.2 s and inside the 1 s load, so the routine dies with the screen fully
  // covered.
  w.world().StepFor(0.4);
  T().gameObject().SetActive(false);  // stops its routines
  T().gameObject().SetActive(true);
  // Stopping the routine skips its ending, so the flag is still set; the overlay has to notice
  // this and clear it, not just fade out.
  ASSERT_TRUE(T().transicionEnCurso());
  EXPECT_TRUE(StepUntilIdle(200)) << "the covered screen is released";
  KemuSceneTransition::CargarEscena("B", false);
  // An empty pending name shows that B started a transition of its own instead of queueing behind
  // the dead one.
  EXPECT_TRUE(T().pendiente().empty());
  EXPECT_TRUE(w.world().StepUntil([&] { return w.activeScene() == "B"; }, 60));
}

}  // namespace
}  // namespace kemu
