// The in-map menu on its real document: opening and closing with its map
// block, the views and the back chip, the route button, and the menu as the
// code below it reaches it (the guide's queue, the route gate's notices).

#include "game/menu/kemu_main_menu_controller.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/game_object.h"
#include "engine/ui/document/visual_element.h"
#include "game/core/ui_strings.h"
#include "game/dialogue/nubaro_dialogue_player.h"
#include "game/map/map_input_gate.h"
#include "game/routes/route_manager.h"
#include "game/ui/kemu_main_menu_hooks.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu::test {
namespace {

using Vista = KemuMainMenuController::Vista;

// Adds the real menu to the dialogue fixture, whose world, dialogue manager and log the tests use
// as `w`, `m` and `log`.
struct MenuTest : DialogueFixture {
  KemuMainMenuController* menu = nullptr;
  void SetUp() override {
    // The base goes first because it prepares the world the menu is built in.
    DialogueFixture::SetUp();
    menu = KemuMainMenuController::Build(w.engine());
    // One frame lets the menu load its document, which Q and Hidden read in every test.
    w.Step();
    ASSERT_NE(menu->Raiz(), nullptr);
  }
  // Dereferences without a check, so the name must exist in the menu's document.
  engine::VisualElement& Q(const char* name) { return *menu->Raiz()->Q(name); }
  bool Hidden(const char* name) { return Q(name).ClassListContains("hidden"); }
  // The component is added while the object is inactive and wakes on activation. No frame is run
  // here; callers step the world before using the routes.
  RouteManager* AddRoutes() {
    engine::GameObject* o = w.engine().CreateObject("RouteManager");
    o->SetActive(false);
    auto* r = o->AddComponent<RouteManager>();
    o->SetActive(true);
    return r;
  }
};

// Follows one opening and a close in two stages, since hiding the menu and releasing the map are
// separate effects of CerrarMenu.
TEST_F(MenuTest, OpeningBlocksTheMapWithoutTheHudAndClosingReturnsToTheRootView) {
  EXPECT_EQ(KemuMainMenuController::Instance(), menu);
  EXPECT_FALSE(menu->EstaAbierto());
  EXPECT_TRUE(Q("overlay").ClassListContains("cerrado"));
  EXPECT_FALSE(MapInputGate::IsBlocked());

  menu->AbrirVistaDeRutas();
  EXPECT_TRUE(menu->EstaAbierto());
  EXPECT_FALSE(Q("overlay").ClassListContains("cerrado"));
  EXPECT_TRUE(Q("menu-fab").ClassListContains("abierto"));
  EXPECT_TRUE(MapInputGate::IsBlockedOnlyBy(menu));
  EXPECT_FALSE(MapInputGate::BlocksHud());
  EXPECT_TRUE(Hidden("view-menu"));
  EXPECT_FALSE(Hidden("view-rutas"));
  EXPECT_FALSE(Hidden("btn-back")) << "shown in every view but the root";
  EXPECT_EQ(KemuMainMenuHooks::MenuAbierto(), menu);

  // With false the menu hides and goes back to its root view but goes on holding the map block.
  menu->CerrarMenu(false);
  EXPECT_FALSE(menu->EstaAbierto());
  EXPECT_TRUE(Q("overlay").ClassListContains("cerrado"));
  EXPECT_FALSE(Q("menu-fab").ClassListContains("abierto"));
  EXPECT_EQ(menu->vista(), Vista::Menu);
  EXPECT_FALSE(Hidden("view-menu"));
  EXPECT_TRUE(Hidden("view-rutas"));
  EXPECT_TRUE(Hidden("btn-back"));
  EXPECT_TRUE(MapInputGate::IsBlockedBy(menu)) << "kept without liberarBloqueo";
  EXPECT_EQ(KemuMainMenuHooks::MenuAbierto(), nullptr);
  // The menu is already closed, yet this call must still release the block, or the map would stay
  // locked.
  menu->CerrarMenu(true);
  EXPECT_FALSE(MapInputGate::IsBlocked());
}

// Disabling an open menu must undo all it registered: the instance, the map block and the hooks. A
// hook left behind would let other code call a menu that is off. Enabling it registers them again.
TEST_F(MenuTest, DisablingTheMenuReleasesItsBlockAndEmptiesTheHooks) {
  menu->AbrirMenu();
  menu->gameObject().SetActive(false);
  EXPECT_EQ(KemuMainMenuController::Instance(), nullptr);
  EXPECT_FALSE(MapInputGate::IsBlocked());
  EXPECT_FALSE(KemuMainMenuHooks::Get().cerrarMenu);
  EXPECT_FALSE(KemuMainMenuHooks::Get().mostrarAvisoDeRuta);
  menu->gameObject().SetActive(true);
  EXPECT_EQ(KemuMainMenuController::Instance(), menu);
  EXPECT_TRUE(KemuMainMenuHooks::Get().cerrarMenu);
}

TEST_F(MenuTest, TheRouteButtonStartsTheRouteAndClosesTheMenuSevenTenthsLaterUnlessTheViewChanged) {
  AddRoutes();
  w.Step();
  for (const bool cambiaDeVista : {false, true}) {
    SCOPED_TRACE(cambiaDeVista);
    menu->AbrirVistaDeRutas();
    menu->OnBotonRutaPulsado();
    w.StepFor(0.3);
    if (cambiaDeVista) menu->MostrarVista(Vista::Menu);
    w.StepFor(0.3);
    EXPECT_TRUE(menu->EstaAbierto());
    w.StepFor(0.15);
    EXPECT_EQ(menu->EstaAbierto(), cambiaDeVista);
    // Puts both passes back to a closed menu with no block, so the second starts like the first.
    menu->CerrarMenu(true);
  }
  EXPECT_FALSE(MapInputGate::IsBlocked());
}

TEST_F(MenuTest, WithoutARouteManagerTheRouteButtonOnlyNotifies) {
  menu->AbrirVistaDeRutas();
  menu->OnBotonRutaPulsado();
  EXPECT_TRUE(log.contains("[KemuMainMenu] No se encontró el sistema de rutas en esta escena."));
  // Longer than the 0.7 s delay, which shows that no close was scheduled.
  w.StepFor(1);
  EXPECT_TRUE(menu->EstaAbierto());
}

// Uses the document's own buttons. The floating one toggles the menu, and closing with it also
// releases the map; the back chip only returns to the root view.
TEST_F(MenuTest, TheFloatingButtonAndTheBackChipAnswerClicks) {
  Q("menu-fab").clicked().Invoke();
  EXPECT_TRUE(menu->EstaAbierto());
  Q("btn-ruta").clicked().Invoke();
  EXPECT_EQ(menu->vista(), Vista::Rutas);
  Q("btn-back").clicked().Invoke();
  EXPECT_EQ(menu->vista(), Vista::Menu);
  EXPECT_TRUE(menu->EstaAbierto());
  Q("menu-fab").clicked().Invoke();
  EXPECT_FALSE(menu->EstaAbierto());
  EXPECT_FALSE(MapInputGate::IsBlocked());
}

// The guide's queue, with the real menu in place.
TEST_F(MenuTest, TheGuideTakesTheOpenMenusOwnBlockForAFreeScreenAndClosesItBeforeSpeaking) {
  m->defaultTextSpeed = 0;
  // Keeps the line from advancing by itself while the test looks at it.
  m->autoAdvanceEnabled = false;
  NubaroDialoguePlayer* guia = NubaroDialoguePlayer::Ensure();
  ASSERT_NE(guia, nullptr);
  menu->AbrirVistaDeRutas();
  // The map is blocked at this point, but the menu holds the only block, and the guide may close
  // the menu.
  EXPECT_TRUE(NubaroDialoguePlayer::PantallaLibre());
  // Stays -1 if no dialogue starts, becomes 0 if one starts with the menu open or the map blocked,
  // and 1 if both were cleared in time. It is taken inside the start event because a later look
  // could not prove the order.
  int cerradoAlHablar = -1;
  m->OnDialogueStarted.Subscribe([&](const CharacterDialogueRef&) {
    cerradoAlHablar = !menu->EstaAbierto() && !MapInputGate::IsBlocked() ? 1 : 0;
  });
  auto linea = MakeDialogue({"Vamos."});
  guia->Play(linea, {});
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 120));
  EXPECT_EQ(cerradoAlHablar, 1) << "closed with its block released before the line";
  EXPECT_EQ(menu->vista(), Vista::Menu);
}

// Takes the same gated tap down three paths in turn: spoken by the dialogue manager, shown by the
// menu, and logged by the route manager when neither is there.
TEST_F(MenuTest, AStartGateSpokenOpensTheRoutesViewAtItsEndAndOneNobodySpeaksIsAMenuNotice) {
  RouteManager* rutas = AddRoutes();
  w.Step();
  rutas->HandleGatedTap(nullptr);  // no route started: the start gate
  ASSERT_TRUE(m->IsDialogueActive()) << "spoken as a one-line dialogue";
  EXPECT_FALSE(menu->EstaAbierto());
  // Cutting the dialogue short also counts as its end, so the routes view must still open.
  m->ForceEndDialogue();
  w.StepFrames(2);
  EXPECT_TRUE(menu->EstaAbierto());
  EXPECT_EQ(menu->vista(), Vista::Rutas);
  menu->CerrarMenu(true);

  // Without a dialogue manager nobody can speak it: the menu shows the notice.
  w.engine().Destroy(&m->gameObject());
  w.Step();
  rutas->HandleGatedTap(nullptr);
  const std::string aviso = UIStrings::Format("ruta.gate_activa_modal", {});
  EXPECT_TRUE(log.contains("[KemuMainMenu] " + aviso));
  // Must be checked before the menu is disabled: the log keeps growing, and this shows that the
  // route manager's line found at the end is new.
  EXPECT_FALSE(log.contains("[RouteManager] " + aviso));
  // Without a menu the route manager logs it itself.
  menu->gameObject().SetActive(false);
  rutas->HandleGatedTap(nullptr);
  EXPECT_TRUE(log.contains("[RouteManager] " + aviso));
}

}  // namespace
}  // namespace kemu::test
