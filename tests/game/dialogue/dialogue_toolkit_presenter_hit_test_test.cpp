// Where the box is on the screen: the control-tap test the input handler asks
// first, and the panel top the dialogue camera frames above.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/render/texture.h"
#include "game/dialogue/dialogue_input_handler.h"
#include "tests/game/dialogue/dialogue_box_fixture.h"

namespace kemu {
namespace {

class DialogueBoxHitTest : public test::DialogueBoxFixture {
 protected:
  void SetUp() override {
    DialogueBoxFixture::SetUp();
    Start(test::MakeDialogue({"uno", "dos", "tres"}));
    m->Advance();  // line 0 fully shown
    w.Step(0.1);
  }
  // A panel point as the screen pixel it is drawn at (origin bottom left).
  engine::Vector2 Screen(engine::Vector2 panelPoint) {
    const float s = doc->panel()->scale();
    // With a scale of 2 and a screen 1000 pixels high, the panel point (100, 300) becomes (200,
    // 1000 - 600), that is (200, 400).
    return {panelPoint.x * s, static_cast<float>(w.engine().device().screenHeight()) - panelPoint.y * s};
  }
  engine::Vector2 Centre(std::string_view name) {
    const engine::Rect r = E(name).worldBound();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  // Unlike PointerSwallowedByDialogueUI, a hit here also works the control, so a second tap on the
  // speaker undoes the first.
  bool Tap(engine::Vector2 panelPoint) {
    const engine::Vector2 p = Screen(panelPoint);
    return DialogueToolkitPresenter::TryHandleControlTap(p.x, p.y);
  }
  // A click through the engine's input, polled by an input handler.
  void Click(engine::Vector2 panelPoint) {
    engine::Input& input = engine::Input::For(w.engine());
    input.InjectMouseMove(Screen(panelPoint));
    // The press and the release each get a step of their own, so a handler that polls can see
    // both.
    input.InjectMouseButton(engine::MouseButton::Left, true);
    w.Step(0.1);
    input.InjectMouseButton(engine::MouseButton::Left, false);
    w.Step(0.1);
  }
};

TEST_F(DialogueBoxHitTest, TheSpeakerButtonTakesTapsWithinItsMargin) {
  const engine::Rect r = E("audio-toggle").worldBound();
  // Without a width the button has no layout yet, and the rows below would probe around a
  // meaningless point.
  ASSERT_GT(r.width, 0);
  const float cy = r.y + r.height / 2, cx = r.x + r.width / 2;
  // The margin is 18 units and half open: its left and top edges count, its right and bottom edges
  // do not. For a button from x = 100 to 196, x = 82 and 213.9 hit, while 80 and 214 miss.
  const struct {
    const char* name;
    engine::Vector2 at;
    bool hit;
  } rows[] = {
      {"centre", {cx, cy}, true},
      {"10 units left of it", {r.x - 10, cy}, true},
      {"20 units left of it, on the panel", {r.x - 20, cy}, false},
      {"left edge of the margin, included", {r.x - 18, cy}, true},
      {"right edge of the margin, excluded", {r.xMax() + 18, cy}, false},
      {"just inside the right edge", {r.xMax() + 17.9f, cy}, true},
      {"top edge of the margin, included", {cx, r.y - 18}, true},
      {"bottom edge of the margin, excluded", {cx, r.yMax() + 18}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every hit flips the audio, so the state is read afresh for each row and only a change from
    // it is checked.
    const bool before = box->audioEnabled();
    const engine::Vector2 s = Screen(row.at);
    EXPECT_EQ(DialogueToolkitPresenter::PointerSwallowedByDialogueUI(s.x, s.y), row.hit);
    EXPECT_EQ(box->audioEnabled(), before) << "the plain test does not act";
    EXPECT_EQ(Tap(row.at), row.hit);
    EXPECT_EQ(box->audioEnabled() != before, row.hit);
  }
  // The screen's y grows upwards: the panel's y read as a screen y misses.
  const engine::Vector2 unflipped{cx * doc->panel()->scale(), cy * doc->panel()->scale()};
  EXPECT_FALSE(DialogueToolkitPresenter::TryHandleControlTap(unflipped.x, unflipped.y));
}

TEST_F(DialogueBoxHitTest, HiddenControlsAndAHiddenBoxTakeNoTaps) {
  // Taken while the button is still shown, so the tap below lands where it was.
  const engine::Vector2 speaker = Centre("audio-toggle");
  LocalizationSettings::SetLanguage(DialogueLanguage::Raramuri);  // hides the speaker button
  w.Step();
  EXPECT_FALSE(Tap(speaker));
  EXPECT_TRUE(box->audioEnabled());
  const engine::Vector2 english = Centre("lang-en");
  m->ForceEndDialogue();
  w.Step();
  EXPECT_FALSE(Tap(english)) << "the box is hidden";
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), DialogueLanguage::Raramuri);
}

TEST_F(DialogueBoxHitTest, WithAPollingInputHandlerATapActsOnce) {
  // The handler polls the injected clicks. Once it is there, clicks sent straight to the
  // document's panel must do nothing, or one tap would act twice.
  w.engine().CreateObject("DialogueInput")->AddComponent<DialogueInputHandler>();
  int changes = 0;
  LocalizationSettings::OnLanguageChanged().Subscribe([&](DialogueLanguage) { ++changes; });
  // The expected values are running totals, as each row goes on from the one before. The offset dx
  // counts from the centre and the speaker button is 96 units wide: -58 lies 10 units outside its
  // left edge, within the margin of 18, and -68 lies 20 units outside.
  const struct {
    const char* name;
    std::string_view element;
    float dx;
    int changes;
    bool muted;
    int line;
  } rows[] = {
      {"10 units beside the speaker toggles it", "audio-toggle", -10 - 48, 0, true, 0},
      {"20 units beside it advances", "audio-toggle", -20 - 48, 0, true, 1},
      {"a language button changes the language once", "lang-en", 0, 1, true, 1},
      {"the current language's button changes nothing", "lang-en", 0, 1, true, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const engine::Rect r = E(row.element).worldBound();
    Click({r.x + r.width / 2 + row.dx, r.y + r.height / 2});
    EXPECT_EQ(changes, row.changes);
    EXPECT_EQ(E("audio-toggle").ClassListContains(DialogueToolkitPresenter::MutedClass), row.muted);
    EXPECT_EQ(m->currentLineIndex(), row.line);
  }
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), DialogueLanguage::English);
  // The document's own clicks stay idle while the handler polls.
  doc->panel()->DispatchClick(Centre("lang-de"));
  doc->panel()->DispatchClick(Centre("dialogue-text"));
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), DialogueLanguage::English);
  EXPECT_EQ(m->currentLineIndex(), 1);
}

TEST_F(DialogueBoxHitTest, WithoutAnInputHandlerTheDocumentsClicksAct) {
  doc->panel()->DispatchClick(Centre("dialogue-text"));
  EXPECT_EQ(m->currentLineIndex(), 1) << "a click on the panel advances";
  doc->panel()->DispatchClick(Centre("audio-toggle"));
  EXPECT_FALSE(box->audioEnabled());
  doc->panel()->DispatchClick(Centre("lang-de"));
  EXPECT_EQ(LocalizationSettings::CurrentLanguage(), DialogueLanguage::German);
}

TEST_F(DialogueBoxHitTest, ThePanelTopIsReadInViewportHeight) {
  float top = 0;
  ASSERT_TRUE(box->TryGetPanelTopViewportY(top));
  // Viewport height runs from 0 at the bottom to 1 at the top, so 70 % from the top is 1 - 0.7 =
  // 0.3.
  EXPECT_NEAR(top, 0.3f, 1e-3) << "the panel's top edge lies at 70 % of the screen from the top";
  m->ForceEndDialogue();
  w.Step();
  EXPECT_FALSE(box->TryGetPanelTopViewportY(top));
  // The failed call also resets the value, which was about 0.3 before.
  EXPECT_EQ(top, 0);

  auto d = test::MakeDialogue({"con retrato"});
  d->characterSprite = engine::Sprite::Whole(std::make_shared<engine::Texture2D>(2, 2));
  Start(d);
  ASSERT_TRUE(Displayed("portrait"));
  ASSERT_TRUE(box->TryGetPanelTopViewportY(top));
  // Panel y grows downwards, so the portrait's top edge divided by the full height gives its share
  // from the top; a value below 0.7 is above the panel.
  const float portraitTop = E("portrait").worldBound().y / doc->panel()->visualTree().resolvedStyle().height;
  EXPECT_LT(portraitTop, 0.7f);
  EXPECT_NEAR(top, 1 - portraitTop, 1e-3) << "the portrait stands above the panel";
  E("dialogue-panel").AddToClassList(DialogueToolkitPresenter::HiddenClass);
  w.Step();
  ASSERT_TRUE(box->TryGetPanelTopViewportY(top));
  EXPECT_NEAR(top, 1 - portraitTop, 1e-3) << "the portrait alone";
}

}  // namespace
}  // namespace kemu
