// The standalone click-through typewriter: typed by code point on the game
// clock, completed or advanced by left clicks, one alive at a time.

#include "game/dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/scene/engine.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

// Gives each test a started typewriter with an empty label and no lines; tests fill in the lines
// and call StartDialogue themselves.
struct DialogueTest : ::testing::Test {
  engine::LogCapture log;
  test::TestWorld w;
  engine::RichTextLabel* label = nullptr;
  Dialogue* dialogue = nullptr;

  void SetUp() override {
    label = w.engine().CreateObject("Texto")->AddComponent<engine::RichTextLabel>();
    // Old text in the label makes the clearing at the start visible.
    label->SetText("viejo");
    dialogue = w.engine().CreateObject("Dialogue")->AddComponent<Dialogue>();
    dialogue->textComponent = label;
    w.Step();  // its start clears the label
  }
  // The press gets a frame of its own, but no step follows the release, so a click costs one frame
  // of typing time.
  void Click() {
    engine::Input& input = engine::Input::For(w.engine());
    input.InjectMouseButton(engine::MouseButton::Left, true);
    w.Step();
    input.InjectMouseButton(engine::MouseButton::Left, false);
  }
  // The label after each of `frames` frames.
  std::vector<std::string> Frames(int frames) {
    std::vector<std::string> shown;
    for (int i = 0; i < frames; ++i) {
      w.Step();
      shown.push_back(label->text());
    }
    return shown;
  }
};

TEST_F(DialogueTest, AtSpeedZeroTypesACodePointPerFrameAndAnEmojiTakesTwo) {
  EXPECT_EQ(label->text(), "");
  dialogue->lines = {"Grü😀!"};
  dialogue->StartDialogue();
  EXPECT_EQ(label->text(), "G") << "the first character shows at once";
  EXPECT_TRUE(log.contains("[Dialogue] Dialogue started."));
  // The repeated "Grü😀" is the emoji's second frame, which adds nothing to the label. The last
  // entry repeats because the line is complete.
  const std::vector<std::string> expected = {"Gr", "Grü", "Grü😀", "Grü😀", "Grü😀!", "Grü😀!"};
  EXPECT_EQ(Frames(6), expected) << "never half of a UTF-8 sequence";
}

TEST_F(DialogueTest, ClicksCompleteTheTypingLineThenAdvanceAndTheLastDeactivates) {
  dialogue->lines = {"über alles", "zwei"};
  dialogue->textSpeed = 0.5f;
  dialogue->StartDialogue();
  // At 0.5 s per character the first shows at 0 s, the second at 0.5 s and the third would come at
  // 1 s. The "ü" counts as one character although it has two bytes.
  w.StepFor(0.7);
  EXPECT_EQ(label->text(), "üb");
  Click();
  EXPECT_EQ(label->text(), "über alles") << "the whole line at once";
  // Time for four more characters, had typing gone on after the click.
  w.StepFor(2);
  EXPECT_EQ(label->text(), "über alles") << "typing stopped";
  Click();
  EXPECT_EQ(dialogue->index, 1);
  EXPECT_EQ(label->text(), "z");
  // The first of these clicks completes "zwei", the second finds it whole with no line after it.
  Click();
  Click();
  EXPECT_FALSE(dialogue->gameObject().activeSelf()) << "a click on the whole last line";
  EXPECT_EQ(label->text(), "zwei");
}

TEST_F(DialogueTest, ASecondTypewriterDestroysItsObjectAndOneWithoutLabelSaysSo) {
  EXPECT_EQ(Dialogue::Instance(), dialogue);
  // The Ref reads as null once its object is destroyed, so it can be checked after the step, where
  // a plain pointer would dangle.
  const engine::Ref<engine::GameObject> second(w.engine().CreateObject("Otro"));
  second->AddComponent<Dialogue>();
  w.Step();
  EXPECT_EQ(Dialogue::Instance(), dialogue);
  EXPECT_EQ(second.get(), nullptr) << "the newcomer's whole object";

  dialogue->textComponent = {};
  // With a line to show, the missing label is what the start has to report.
  dialogue->lines = {"x"};
  dialogue->StartDialogue();
  EXPECT_TRUE(log.contains("[Dialogue] No text label"));
  // Destroying the typewriter's object must also clear the instance, so that no one is handed a
  // dead one.
  w.engine().Destroy(&dialogue->gameObject());
  w.Step();
  EXPECT_EQ(Dialogue::Instance(), nullptr);
}

}  // namespace
}  // namespace kemu
