// The first-run tour on the real in-map menu and its document: the step
// followed through the menu's views, the blink's curve and what it leaves
// behind, the per-player mark, and the ways the tour waits, ends or gives up.

#include "game/dialogue/nubaro_onboarding_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/store/preference_store.h"
#include "engine/ui/document/visual_element.h"
#include "game/accounts/kemu_session_store.h"
#include "game/map/map_input_gate.h"
#include "game/menu/kemu_main_menu_controller.h"
#include "game/routes/route_manager.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu::test {
namespace {

using Paso = NubaroOnboardingController::Paso;
using Vista = KemuMainMenuController::Vista;

// Slack for timing checks, and the extra frame added to waits so that a change due exactly at
// their end has been handled.
constexpr double kFrame = 1.0 / 60.0;

// The base fixture supplies the dialogue manager and SetUp builds the menu; route manager and tour
// are added by each test, so a test can choose their order or leave one out. The listeners write
// step changes, dialogue starts and completions into the vectors and counter below.
struct TourTest : DialogueFixture {
  KemuMainMenuController* menu = nullptr;
  RouteManager* rutas = nullptr;
  NubaroOnboardingController* tour = nullptr;
  std::shared_ptr<CharacterDialogueSO> bienvenida = MakeDialogue({"Hola.", "Pulsa el boton del menu."});
  std::shared_ptr<CharacterDialogueSO> despedida = MakeDialogue({"Ve con el anfitrion."});
  // Holds changes, not samples: a step that stays the same over many frames appears once. Tours
  // added later in a test append to the same list.
  std::vector<Paso> pasos;
  std::vector<std::string> arranques;  // ids of started dialogues
  int terminados = 0;

  void SetUp() override {
    DialogueFixture::SetUp();
    m->defaultTextSpeed = 0;
    m->autoAdvanceEnabled = false;
    bienvenida->id = "nubaro_bienvenida";
    despedida->id = "nubaro_despedida";
    m->OnDialogueStarted.Subscribe([this](const CharacterDialogueRef& d) { arranques.push_back(d->id); });
    menu = KemuMainMenuController::Build(w.engine());
    w.Step();
    // Q dereferences this root without a check, so setup stops here if the document is not there
    // after one step.
    ASSERT_NE(menu->Raiz(), nullptr);
  }
  void AddRoutes() {
    engine::GameObject* o = w.engine().CreateObject("RouteManager");
    o->SetActive(false);
    rutas = o->AddComponent<RouteManager>();
    o->SetActive(true);
  }
  void AddTour(bool conDespedida = true) {
    engine::GameObject* o = w.engine().CreateObject("NubaroOnboarding");
    // The object stays inactive while dialogues and listeners are set, so the tour wakes with its
    // fields filled and its first step change is recorded. `tour` is overwritten on each call; a
    // test that needs an earlier tour must keep its own pointer.
    o->SetActive(false);
    tour = o->AddComponent<NubaroOnboardingController>();
    tour->dialogoBienvenida = bienvenida;
    if (conDespedida) tour->dialogoDespedida = despedida;
    tour->OnPasoCambiado.Subscribe([this](Paso p) { pasos.push_back(p); });
    tour->OnOnboardingTerminado.Subscribe([this] { ++terminados; });
    o->SetActive(true);
  }
  // Routes, the tour, and the welcome spoken to its end: the guidance runs.
  void UpToTheGuidance() {
    AddRoutes();
    AddTour();
    ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 600));
    EXPECT_EQ(tour->PasoActual(), Paso::Bienvenida);
    m->ForceEndDialogue();
    // Returns as soon as the welcome step is left, so the first blink has only just begun when a
    // test goes on.
    ASSERT_TRUE(w.StepUntil([&] { return tour->PasoActual() != Paso::Bienvenida; }, 60));
  }
  // Looks the element up afresh on each call, so a rebuilt element is found under its old name. A
  // missing name throws, which fails the test with that name instead of dereferencing null.
  engine::VisualElement& Q(const char* name) {
    engine::VisualElement* e = menu->Raiz()->Q(name);
    if (!e) throw std::runtime_error(name);
    return *e;
  }
  // Needs both signs at once: the tour points at this very element, and the element carries the
  // mark class.
  bool Blinks(const char* name) {
    return tour->ObjetivoParpadeo() == &Q(name) && Q(name).ClassListContains(NubaroOnboardingController::ClaseMarca);
  }
  // Fires the event with no route attached; the tests rely on the tour reacting to the signal
  // alone.
  void RouteStarts() { rutas->OnRouteStarted.Invoke(nullptr); }
};

TEST_F(TourTest, TheStepFollowsTheMenuAndTheControlToPressNextBlinks) {
  UpToTheGuidance();
  struct Case {
    const char* what;
    bool abierto;
    Vista vista;
    Paso paso;
    const char* elemento;
  };
  // The rows build on each other and must stay in order: the menu opened in the second row remains
  // open until the last row closes it.
  const Case cases[] = {
      {"menu closed", false, Vista::Menu, Paso::PulsarBotonMenu, "menu-fab"},
      {"main view", true, Vista::Menu, Paso::PulsarRutas, "btn-ruta"},
      {"routes view", true, Vista::Rutas, Paso::PulsarEmpezarRuta, "btn-ruta-accion"},
      {"another view", true, Vista::Perfil, Paso::VolverAlMenu, "btn-back"},
      {"back to the main view", true, Vista::Menu, Paso::PulsarRutas, "btn-ruta"},
      {"closed again", false, Vista::Menu, Paso::PulsarBotonMenu, "menu-fab"},
  };
  // Name of the element that blinked in the previous row; null in the first row, where there is
  // nothing to check for leftovers.
  const char* antes = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.abierto) {
      if (!menu->EstaAbierto()) menu->AbrirMenu();
      menu->MostrarVista(c.vista);
    } else {
      menu->CerrarMenu(true);
    }
    // The tour may need up to a tenth of a second to notice a change in the menu, hence this wait
    // plus one frame.
    w.StepFor(0.1 + kFrame);
    EXPECT_EQ(tour->PasoActual(), c.paso);
    EXPECT_TRUE(Blinks(c.elemento));
    // Compares the text, because two equal literals need not share an address.
    if (antes && std::string(antes) != c.elemento) {
      EXPECT_FALSE(Q(antes).ClassListContains(NubaroOnboardingController::ClaseMarca));
      EXPECT_EQ(Q(antes).style(), engine::InlineStyle{}) << "the blink it had is gone";
    }
    antes = c.elemento;
  }
  // Seven entries for six rows: the guidance already stands at the menu button when the first row
  // runs, so that row adds none, and the other five add one each after the two from the start.
  EXPECT_EQ(pasos, (std::vector<Paso>{Paso::Bienvenida, Paso::PulsarBotonMenu, Paso::PulsarRutas,
                                      Paso::PulsarEmpezarRuta, Paso::VolverAlMenu, Paso::PulsarRutas,
                                      Paso::PulsarBotonMenu}));
}

TEST_F(TourTest, TheRewardHighlightGivesWayAndADetachedElementIsReplacedByItsSuccessor) {
  UpToTheGuidance();
  menu->AbrirMenu();
  Q("btn-ruta").AddToClassList("rec-blink");
  Q("btn-ruta").AddToClassList("rec-on");
  // The detour makes the blink begin on btn-ruta after the two classes are already there, which is
  // the moment they have to give way.
  menu->MostrarVista(Vista::Rutas);
  w.StepFor(0.1 + kFrame);
  menu->MostrarVista(Vista::Menu);
  w.StepFor(0.1 + kFrame);
  ASSERT_TRUE(Blinks("btn-ruta"));
  EXPECT_FALSE(Q("btn-ruta").ClassListContains("rec-blink"));
  EXPECT_FALSE(Q("btn-ruta").ClassListContains("rec-on"));

  // The menu rebuilds its view: the old button goes, a new one of the name comes.
  engine::VisualElement& viejo = Q("btn-ruta");
  // Taken before the removal, as the detached button can no longer lead to its old parent.
  engine::VisualElement* vista = viejo.parent();
  // Keeping the returned pointer keeps the old button alive, so its style and classes can still be
  // inspected once the blink has moved on.
  std::unique_ptr<engine::VisualElement> suelto = vista->RemoveChild(viejo);
  engine::VisualElement& nuevo =
      vista->Add(std::make_unique<engine::VisualElement>(engine::ElementKind::Button, "btn-ruta"));
  w.StepFor(0.1 + kFrame);
  // Compared by address: old and new button share a name, so a name check could not tell whether
  // the blink had moved.
  EXPECT_EQ(tour->ObjetivoParpadeo(), &nuevo);
  EXPECT_TRUE(nuevo.ClassListContains(NubaroOnboardingController::ClaseMarca));
  EXPECT_EQ(suelto->style(), engine::InlineStyle{});
  EXPECT_FALSE(suelto->ClassListContains(NubaroOnboardingController::ClaseMarca));
  EXPECT_EQ(tour->PasoActual(), Paso::PulsarRutas);
}

// The blink is sampled where the cosine is at its ends; the step is 1/20 s so
// the samples fall on frames.
TEST_F(TourTest, TheBlinkIsFullAtWholePeriodsAndPlainAtOddOnesThenLeavesNothingSet) {
  UpToTheGuidance();
  // A negative value means that no change has been seen yet. The listener then stores the time of
  // the step change, from which the blink's phase is counted.
  double inicio = -1;
  tour->OnPasoCambiado.Subscribe([&](Paso) { inicio = Now(); });
  menu->AbrirMenu();
  menu->MostrarVista(Vista::Perfil);  // the back chip: background only, alpha 0.95
  ASSERT_TRUE(w.StepUntil([&] { return inicio >= 0; }, 30, 0.05));
  engine::VisualElement& chip = Q("btn-back");
  const engine::Color base = engine::Color::FromBytes(0xf4, 0xed, 0xe1);  // the sheet's .back-chip
  const engine::Color full = engine::Color::FromBytes(242, 187, 22).withAlpha(0.95f);
  const engine::Color texto = chip.resolvedStyle().color;
  struct Sample {
    double t;
    bool lleno;
  };
  // The expected values fit a weight of (1 + cos(2πt / 1.1)) / 2, with a period of 1.1 s: 0 at
  // 0.55 and 1.65, 1 at 1.1 and 2.2. In 0.05 s steps these are frames 11, 33, 22 and 44.
  for (const Sample& s : {Sample{0.55, false}, Sample{1.1, true}, Sample{1.65, false}, Sample{2.2, true}}) {
    SCOPED_TRACE(s.t);
    while (Now() - inicio < s.t - 1e-6) w.Step(0.05);
    // Confirms that the sample really fell on the wanted instant; the tiny tolerance covers the
    // rounding from adding up 0.05 s steps.
    ASSERT_NEAR(Now() - inicio, s.t, 1e-6);
    const engine::InlineStyle& st = chip.style();
    // These are optional values, and reading an unset one below would be undefined, so the test
    // stops here if either is missing.
    ASSERT_TRUE(st.scale && st.backgroundColor);
    EXPECT_NEAR(st.scale->x, s.lleno ? 1.18f : 1.0f, 1e-4);
    EXPECT_NEAR(st.scale->y, s.lleno ? 1.18f : 1.0f, 1e-4);
    EXPECT_EQ(st.scale->z, 1);
    const engine::Color want = s.lleno ? full : base;
    EXPECT_NEAR(st.backgroundColor->r, want.r, 1e-4);
    EXPECT_NEAR(st.backgroundColor->g, want.g, 1e-4);
    EXPECT_NEAR(st.backgroundColor->b, want.b, 1e-4);
    EXPECT_NEAR(st.backgroundColor->a, want.a, 1e-4);
    EXPECT_FALSE(st.color) << "the chip animates no text";
    EXPECT_FALSE(st.borderTopColor);
    ASSERT_TRUE(st.transitionDuration);
    // A duration of 0 set on the element overrides a transition from the style sheet, which would
    // otherwise smooth the values written each frame and lag behind them.
    EXPECT_EQ(*st.transitionDuration, std::vector<float>{0});
  }
  RouteStarts();
  w.StepFor(0.1 + kFrame);
  EXPECT_EQ(tour->ObjetivoParpadeo(), nullptr);
  EXPECT_EQ(chip.style(), engine::InlineStyle{}) << "scale, colours, transition and opacity all unset";
  EXPECT_FALSE(chip.ClassListContains(NubaroOnboardingController::ClaseMarca));
  // One more step lets the resolved style catch up with the cleared inline values before the text
  // colour is compared with the one read earlier.
  w.Step();
  EXPECT_EQ(chip.resolvedStyle().color, texto);
}

TEST_F(TourTest, TheMenuButtonBlinksItsBackgroundAndBordersFullAtTheStart) {
  UpToTheGuidance();
  ASSERT_TRUE(Blinks("menu-fab"));
  const engine::InlineStyle& st = Q("menu-fab").style();
  ASSERT_TRUE(st.scale && st.backgroundColor && st.borderLeftColor);
  EXPECT_GT(st.scale->x, 1.1f) << "near its largest scale of 1.16 right after it began";
  EXPECT_FALSE(st.color);
  // Borders are compared in two pairs, top with left and right with bottom; the pairs are not
  // required to match each other.
  EXPECT_EQ(*st.borderTopColor, *st.borderLeftColor);
  EXPECT_EQ(*st.borderRightColor, *st.borderBottomColor);
}

TEST_F(TourTest, TheMarkIsPerPlayerAndWrittenBeforeTheFarewell) {
  UpToTheGuidance();
  // The last 0 is the player's id, not part of a version number: the key ends in "v1." plus the
  // id, which is 0 here as none is stored, and 7 later in this test.
  const std::string clave = "kemu.onboarding.nubaro.v1.0";
  EXPECT_EQ(tour->ClaveDelJugador(), clave);
  EXPECT_FALSE(engine::Prefs::HasKey(clave));
  // Tells three outcomes apart: -1 if the farewell step never came, 0 if it came without the mark,
  // 1 if the mark was already written.
  int alDespedirse = -1;
  tour->OnPasoCambiado.Subscribe([&](Paso p) {
    if (p == Paso::Despedida) alDespedirse = engine::Prefs::GetInt(clave, 0);
  });
  RouteStarts();
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 600));
  EXPECT_EQ(alDespedirse, 1);
  EXPECT_EQ(arranques.back(), "nubaro_despedida");
  m->ForceEndDialogue();
  w.StepFrames(3);
  EXPECT_EQ(tour->PasoActual(), Paso::Terminado);
  EXPECT_EQ(terminados, 1);

  // The same player again: nothing. Another player on this device: the tour.
  w.engine().Destroy(&tour->gameObject());
  // The old tour has to be gone before another is added, since a second tour beside a living one
  // destroys itself.
  w.Step();
  AddTour();
  w.StepFor(3);
  EXPECT_TRUE(log.contains("Ya completado para este jugador"));
  EXPECT_EQ(tour->PasoActual(), Paso::Inactivo);
  w.engine().Destroy(&tour->gameObject());
  w.Step();
  engine::Prefs::SetInt(KemuSessionStore::IdJugadorKey, 7);
  AddTour();
  ASSERT_TRUE(w.StepUntil([&] { return tour->PasoActual() == Paso::Bienvenida; }, 600));
  EXPECT_EQ(tour->ClaveDelJugador(), "kemu.onboarding.nubaro.v1.7");
}

TEST_F(TourTest, AMenuOpenedDuringTheWelcomeIsSeenOpenAfterIt) {
  AddRoutes();
  AddTour();
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 600));
  // Opened while the welcome is still active, so the tour has to read the menu's state afterwards
  // instead of assuming that it is closed.
  menu->AbrirMenu();
  m->ForceEndDialogue();
  w.StepFor(0.1 + kFrame);
  EXPECT_EQ(tour->PasoActual(), Paso::PulsarRutas);
  EXPECT_TRUE(Blinks("btn-ruta"));
  EXPECT_FALSE(Q("menu-fab").ClassListContains(NubaroOnboardingController::ClaseMarca));
}

TEST_F(TourTest, ARouteStartedOutsideTheMenuEndsTheGuidanceWithinATenthOfASecond) {
  UpToTheGuidance();
  // Lets the guidance run for a while first, so the route does not start in the same frame as the
  // blink.
  w.StepFor(0.3);
  RouteStarts();
  const double t0 = Now();
  ASSERT_TRUE(w.StepUntil([&] { return tour->PasoActual() == Paso::Despedida; }, 60));
  EXPECT_LE(Now() - t0, 0.1 + kFrame);
  EXPECT_EQ(tour->ObjetivoParpadeo(), nullptr);
}

TEST_F(TourTest, AMenuLeftOpenIsClosedAfterFourSecondsAndTheFarewellFollowsHalfASecondLater) {
  UpToTheGuidance();
  menu->AbrirVistaDeRutas();
  w.StepFor(0.2);
  RouteStarts();
  ASSERT_TRUE(w.StepUntil([&] { return tour->PasoActual() == Paso::Despedida; }, 60));
  // Timed from the farewell step, which comes while the menu is still open. The menu closes about
  // 4.0 s later and the dialogue starts 0.5 s after that, some 4.5 s in total.
  const double t0 = Now();
  ASSERT_TRUE(w.StepUntil([&] { return !menu->EstaAbierto(); }, 600));
  EXPECT_NEAR(Now() - t0, 4.0, 2 * kFrame);
  EXPECT_FALSE(MapInputGate::IsBlocked()) << "closed with its block released";
  const double cerrado = Now();
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 600));
  EXPECT_NEAR(Now() - cerrado, 0.5, 2 * kFrame);
}

TEST_F(TourTest, WithoutAFarewellTheTourEndsOnceTheMenuIsClosedAndCalm) {
  AddRoutes();
  AddTour(false);
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 600));
  m->ForceEndDialogue();
  w.StepFor(0.3);
  RouteStarts();
  // The menu was never opened here, so the four-second wait for an open one does not apply and the
  // end comes soon.
  ASSERT_TRUE(w.StepUntil([&] { return tour->PasoActual() == Paso::Terminado; }, 120));
  EXPECT_EQ(terminados, 1);
  EXPECT_EQ(arranques, std::vector<std::string>{"nubaro_bienvenida"});
  EXPECT_FALSE(tour->EstaActivo());
}

TEST_F(TourTest, AWelcomeThatDoesNotRunLeavesTheTourGoingOnToTheMenuButton) {
  // A start listener ends the welcome at once, so the manager reports it did
  // not start: the tour must not wait for an end that already came.
  m->OnDialogueStarted.Subscribe([this](const CharacterDialogueRef& d) {
    if (d->id == "nubaro_bienvenida") m->ForceEndDialogue();
  });
  AddRoutes();
  AddTour();
  ASSERT_TRUE(w.StepUntil([&] { return tour->PasoActual() == Paso::PulsarBotonMenu; }, 600));
  EXPECT_TRUE(Blinks("menu-fab"));
  // The welcome is still reported as a step although it did not run.
  EXPECT_EQ(pasos, (std::vector<Paso>{Paso::Bienvenida, Paso::PulsarBotonMenu}));
}

TEST_F(TourTest, WithoutARouteManagerForTwentySecondsTheTourIsCancelledUnmarked) {
  // Dialogue manager and menu are present, so the route manager alone is missing, even though the
  // warning names all three.
  AddTour();
  w.StepFor(19.9);
  EXPECT_FALSE(log.contains("se cancela el onboarding"));
  // Crosses the limit, from 19.9 s to 20.1 s.
  w.StepFor(0.2);
  EXPECT_TRUE(log.contains("No aparecieron DialogueManager / KemuMainMenuController / RouteManager"));
  EXPECT_EQ(tour->PasoActual(), Paso::Inactivo);
  // Without a stored mark, a later tour for this player is not taken for a completed one.
  EXPECT_FALSE(engine::Prefs::HasKey(tour->ClaveDelJugador()));
  AddRoutes();
  w.StepFor(5);
  EXPECT_TRUE(arranques.empty()) << "a cancelled tour does not come back";
}

TEST_F(TourTest, WithoutAWelcomeThereIsNoTour) {
  AddRoutes();
  // A welcome that exists but has no lines is treated like a missing one, as the logged message
  // shows.
  bienvenida->lines.clear();
  AddTour();
  w.StepFor(3);
  EXPECT_TRUE(log.contains("Falta 'dialogoBienvenida'"));
  EXPECT_TRUE(arranques.empty());
}

TEST_F(TourTest, ASecondTourDestroysItself) {
  AddRoutes();
  AddTour();
  // Kept because the next AddTour overwrites the member.
  NubaroOnboardingController* primero = tour;
  AddTour();
  w.Step();
  EXPECT_EQ(NubaroOnboardingController::Instance(), primero);
  ASSERT_TRUE(w.StepUntil([&] { return m->IsDialogueActive(); }, 600));
  // Had both tours survived, a second start of the welcome could show up here.
  EXPECT_EQ(arranques.size(), 1U);
}

}  // namespace
}  // namespace kemu::test
