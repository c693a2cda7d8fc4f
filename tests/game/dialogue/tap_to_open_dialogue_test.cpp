/*
 * Checks which gestures on a character open its dialogue, and when a tap is handed to a route
 * handler instead. The fixture builds a host, a crate that can block the ray and a panel that can
 * cover the screen; Touch and Click inject input and step the world, and the tests then read the
 * dialogue manager's state. A press made while a dialogue is open is forgotten, so a test that
 * taps more than once must end the dialogue and step a frame before the next tap.
 */
#include "game/dialogue/tap_to_open_dialogue.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/dialogue/interactive_dialogue.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu::test {
namespace {

// One frame. It is also the shortest press Touch can make: down in one frame, up in the next.
constexpr double kDt = 0.1;
const engine::Vector2 kCharacterOnScreen{500, 1000};  // the screen's centre

// A host at the origin (its collider on a child model) seen by the main
// camera from 10 units back; a crate can stand between them, and a panel of
// the interface can cover the whole screen.
struct TapTest : DialogueFixture {
  engine::GameObject* host = nullptr;
  engine::GameObject* crate = nullptr;
  engine::GameObject* panel = nullptr;
  TapToOpenDialogue* tap = nullptr;
  engine::Input* input = nullptr;

  void SetUp() override {
    DialogueFixture::SetUp();
    auto& e = w.engine();
    e.device().SetScreenSize(1000, 2000);
    engine::GameObject* cam = e.CreateObject("Camara");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>();
    host = e.CreateObject("Anfitrion");
    // The collider belongs to the child while the tap component is on the host, so a hit has to be
    // traced from the child up to its parent.
    e.CreateObject("Modelo", &host->transform())->AddComponent<engine::BoxCollider>()->size = {2, 2, 2};
    host->AddComponent<InteractiveDialogue>()->dialogueData = MakeDialogue({"Bienvenidos"}, "Luna");
    tap = host->AddComponent<TapToOpenDialogue>();
    crate = e.CreateObject("Caja");
    // Halfway between the camera at z -10 and the host at z 0, so once active its collider meets
    // the ray first.
    crate->transform().SetPosition({0, 0, -5});
    crate->AddComponent<engine::BoxCollider>();
    crate->SetActive(false);
    panel = e.CreateObject("Panel");
    panel->AddComponent<engine::Canvas>();
    panel->AddComponent<engine::RectTransform>();
    panel->AddComponent<engine::Image>();
    panel->SetActive(false);
    input = &engine::Input::For(e);
    input->touchscreenPresent = true;
    w.Step(kDt);
  }

  // A finger down for `seconds`, ending `moved` pixels to the right.
  void Touch(float moved, double seconds) {
    // The press gets a frame of its own, with the panel still in whatever state the test chose.
    input->InjectTouch(1, engine::TouchPhase::Began, kCharacterOnScreen);
    w.Step(kDt);
    // Hidden once the press has been handled, so the interface lies under the finger at the press
    // and not at the release.
    panel->SetActive(false);
    input->InjectTouch(1, engine::TouchPhase::Moved, kCharacterOnScreen + engine::Vector2{moved, 0});
    // Adding 0.5 rounds to whole frames, and starting at 1 leaves room for the release frame. For
    // 0.4 s the count is 4: three steps here, and the release is seen four frames after the press.
    // For 0.1 s the loop does not run.
    for (int i = 1; i < static_cast<int>(seconds / kDt + 0.5); ++i) w.Step(kDt);
    input->InjectTouch(1, engine::TouchPhase::Ended, kCharacterOnScreen + engine::Vector2{moved, 0});
    w.Step(kDt);
  }
  void Click() {
    input->InjectMouseMove(kCharacterOnScreen);
    input->InjectMouseButton(engine::MouseButton::Left, true);
    w.Step(kDt);
    input->InjectMouseButton(engine::MouseButton::Left, false);
    w.Step(kDt);
  }
};

TEST_F(TapTest, OnlyAShortStillTapThatHitsTheCharacterOpensItsDialogue) {
  struct Case {
    const char* what;
    float moved = 0;
    double seconds = 0.1;
    bool overInterface = false;  // at the press only
    bool crateInFront = false;
    bool gated = false;
    bool mouse = false;
    // Defaults describe a plain tap that opens the dialogue, so a row lists its values in order
    // only as far as the last one that differs.
    bool opens = true;
    bool handedToRoute = false;
  };
  // The rows sit on both sides of two limits: 24 px still opens and 25 px does not, 0.4 s still
  // opens and 0.5 s does not.
  const Case cases[] = {
      {"a tap"},
      {"moved 24 px", 24},
      {"moved 25 px", 25, 0.1, false, false, false, false, false},
      {"held 0.4 s", 0, 0.4},
      {"held 0.5 s", 0, 0.5, false, false, false, false, false},
      {"pressed over the interface", 0, 0.1, true, false, false, false, false},
      {"a crate in front", 0, 0.1, false, true, false, false, false},
      {"a mouse click", 0, 0.1, false, false, false, true},
      {"gated by the route", 0, 0.1, false, false, true, false, false, true},
  };
  int routeTaps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    crate->SetActive(c.crateInFront);
    panel->SetActive(c.overInterface);
    tap->gateByActiveRoute = c.gated;
    // Installed for the ungated rows too, so they also prove that an ordinary tap does not reach
    // the handler.
    TapToOpenDialogue::SetGatedTapHandler([&](engine::GameObject& tapped) {
      EXPECT_EQ(&tapped, host);
      ++routeTaps;
      return true;
    });
    // The counter runs on through all rows; the difference gives the taps of this row alone.
    const int before = routeTaps;
    if (c.mouse)
      Click();
    else
      Touch(c.moved, c.seconds);
    EXPECT_EQ(m->IsDialogueActive(), c.opens);
    EXPECT_EQ(routeTaps - before, c.handedToRoute ? 1 : 0);
    // A dialogue left open would make the next row's press be forgotten, so it is closed and a
    // frame passes first.
    m->ForceEndDialogue();
    w.Step(kDt);
  }
}

TEST_F(TapTest, AGatedTapOpensTheDialogueWhileNoRouteManagerTakesIt) {
  tap->gateByActiveRoute = true;
  Touch(0, 0.1);
  EXPECT_TRUE(m->IsDialogueActive()) << "no handler installed";
  m->ForceEndDialogue();
  w.Step(kDt);
  // Returning false says the tap was not taken, which must lead to the same result as having no
  // handler: the dialogue opens.
  TapToOpenDialogue::SetGatedTapHandler([](engine::GameObject&) { return false; });  // no route manager now
  Touch(0, 0.1);
  EXPECT_TRUE(m->IsDialogueActive());
}

// The touch is short, still and on the character, so the dialogue open at the moment of the press
// is the one thing that can keep it from counting as a tap.
TEST_F(TapTest, APressDuringADialogueIsForgotten) {
  m->StartDialogue(MakeDialogue({"otro"}, "Amaru"));
  input->InjectTouch(1, engine::TouchPhase::Began, kCharacterOnScreen);
  w.Step(kDt);
  m->ForceEndDialogue();
  input->InjectTouch(1, engine::TouchPhase::Ended, kCharacterOnScreen);
  w.Step(kDt);
  EXPECT_FALSE(tap->isPressActive());
  EXPECT_FALSE(m->IsDialogueActive()) << "the release of a press made during the dialogue is no tap";
}

}  // namespace
}  // namespace kemu::test
