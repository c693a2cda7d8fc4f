// Back navigation from a menu screen: the back key or the arrow sends the
// player to the fixed scene, unless something else takes the back press.

#include "game/ui/kemu_back_navigation.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/event_system.h"
#include "engine/ui/canvas/input_field.h"
#include "game/core/kemu_scene_transition.h"
#include "game/ui/kemu_keyboard_dismiss.h"
#include "game/ui/kemu_language_selector_hooks.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

// A booted world showing a screen with back navigation to "MainMenu".
struct Pantalla : test::CoreWorld {
  KemuBackNavigation* nav = nullptr;
  engine::Button* flecha = nullptr;

  Pantalla() {
    AddScene("MainMenu");
    Boot();
    engine::GameObject* o = engine().CreateObject("pantalla");
    flecha = engine().CreateObject("flecha")->AddComponent<engine::Button>();
    o->SetActive(false);  // fields first, as a scene builder sets them
    nav = o->AddComponent<KemuBackNavigation>();
    nav->btnAtras = flecha;
    o->SetActive(true);
    world().Step();
  }
  bool Navega() const { return KemuSceneTransition::Instancia()->transicionEnCurso(); }
  void PulsarAtras() {
    engine::Input::For(engine()).InjectBack(true);
    world().Step();
  }
};

TEST(KemuBackNavigationTest, EachTakerOfTheBackPressAloneStopsIt) {
  struct Case {
    const char* name;
    std::function<void(Pantalla&)> antes;  // set up before the press, or in its frame
    bool navega;
  };
  const auto enfocado = [](Pantalla& p) {
    auto* sistema = p.engine().CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    auto* campo = p.engine().CreateObject("campo")->AddComponent<engine::InputField>();
    campo->ActivateInputField();
    sistema->SetSelectedGameObject(&campo->gameObject());
  };
  const Case cases[] = {
      {"nothing takes it", {}, true},
      {"the language panel is open", [](Pantalla&) { KemuLanguageSelectorHooks::Get().panelAbierto = [] { return true; }; },
       false},
      {"the language panel closed on it",
       [](Pantalla&) { KemuLanguageSelectorHooks::Get().cerradoPorAtrasEsteFrame = [] { return true; }; }, false},
      {"it closed the soft keyboard",
       [](Pantalla& p) {
         // The dismiss object runs before default components: it marks the frame of the press.
         KemuKeyboardDismiss* dismiss = KemuKeyboardDismiss::Instancia();
         p.engine().AddPhaseHook(engine::FramePhase::Input, [dismiss] { dismiss->MarcarAtrasParaElTeclado(); });
       },
       false},
      {"a marked earlier frame does not count",
       [](Pantalla& p) {
         KemuKeyboardDismiss::Instancia()->MarcarAtrasParaElTeclado();
         p.world().Step();
       },
       true},
      {"a selected field takes input", enfocado, false},
      {"the soft keyboard shows", [](Pantalla& p) { engine::Input::For(p.engine()).softKeyboardVisible = true; },
       false},
      {"no keyboard", [](Pantalla& p) { engine::Input::For(p.engine()).keyboardPresent = false; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pantalla p;
    if (c.antes) c.antes(p);
    p.PulsarAtras();
    EXPECT_EQ(p.Navega(), c.navega);
    if (c.navega) {
      ASSERT_TRUE(p.world().StepUntil([&] { return p.activeScene() == "MainMenu"; }, 120));
    }
  }
}

TEST(KemuBackNavigationTest, TheArrowGoesBackToTheChosenScene) {
  Pantalla p;
  p.AddScene("Ajustes");
  p.nav->escenaDestino = "Ajustes";
  EXPECT_FALSE(p.Navega());
  EXPECT_TRUE(p.flecha->Click());
  EXPECT_TRUE(p.Navega());
  EXPECT_TRUE(p.world().StepUntil([&] { return p.activeScene() == "Ajustes"; }, 120));
}

}  // namespace
}  // namespace kemu
