/*
 * Checks that a character's animator talks during the character's own dialogues and goes idle a
 * short delay after them. The tests drive the dialogue manager and watch the animator's IsTalking
 * flag frame by frame, in both modes: talking through the whole dialogue, or only while a line is
 * being typed. One table of cases pins how a connector decides whether a dialogue is its own, from
 * its assigned, extra and runtime-registered dialogues.
 */
#include "game/dialogue/character_animation_dialogue_connector.h"

#include <gtest/gtest.h>

#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu::test {
namespace {

constexpr double kDt = 1.0 / 60;
// The fixture never passes this to the connector, so it has to equal the connector's own default
// delay.
constexpr double kIdleDelay = 0.45;

struct ConnectorTest : DialogueFixture {
  engine::Animator* animator = nullptr;
  CharacterAnimationDialogueConnector* connector = nullptr;
  std::shared_ptr<CharacterDialogueSO> own = MakeDialogue({"uno", "dos", "tres"}, "Nubaro");

  void SetUp() override {
    DialogueFixture::SetUp();
    m->defaultTextSpeed = 0.01f;
    // With automatic advance off, a line changes only when a test calls Advance, so the pauses
    // between lines are exact.
    m->autoAdvanceEnabled = false;
    own->lines[1].emotion = DialogueEmotion::Happy;
    engine::GameObject* character = w.engine().CreateObject("Nubaro");
    animator = AddTalkingAnimator(character);
    connector = character->AddComponent<CharacterAnimationDialogueConnector>();
    connector->ownDialogue = own;
    // A frame passes before any dialogue begins, to let the new components start.
    w.Step();
  }
  bool talking() const { return animator->GetBool("IsTalking"); }
  // Steps until the current line is typed, noting whether talking ever went off.
  void TypeLine(bool& wentIdle) {
    // At most 120 frames, two seconds, so a line that never finishes cannot hang the test.
    // wentIdle is only ever raised here, so one variable can gather several lines.
    for (int i = 0; i < 120 && m->isTyping(); ++i) {
      w.Step(kDt);
      wentIdle = wentIdle || !talking();
    }
  }
  // Waits `seconds`, then asks for the next line.
  void NextLineAfter(double seconds, bool& wentIdle) {
    for (double t = 0; t < seconds; t += kDt) {
      w.Step(kDt);
      wentIdle = wentIdle || !talking();
    }
    m->Advance();
  }
  // Unscaled seconds from now until talking goes off.
  double SecondsUntilIdle() {
    const double from = Now();
    EXPECT_TRUE(w.StepUntil([&] { return !talking(); }, 120, kDt));
    return Now() - from;
  }
};

TEST_F(ConnectorTest, TalksFromTheStartThroughEveryLineAndGoesIdleAfterTheEnd) {
  m->StartDialogue(own);
  EXPECT_TRUE(talking()) << "on at once";
  EXPECT_TRUE(connector->isThisCharacterTalking());
  bool wentIdle = false;
  for (int line = 0; line < 3; ++line) {
    TypeLine(wentIdle);
    if (line == 1) {
      EXPECT_EQ(animator->GetInteger("Emotion"), static_cast<int>(DialogueEmotion::Happy));
    }
    // One second is well over the 0.45 s delay, so an idle timer wrongly started between lines
    // would show. The Advance of the third pass ends the dialogue.
    NextLineAfter(line == 0 ? 1.0 : 0.2, wentIdle);  // a long pause after the first line too
  }
  EXPECT_FALSE(wentIdle) << "talking stays on between lines";
  ASSERT_FALSE(m->IsDialogueActive());
  const double idle = SecondsUntilIdle();
  // The flag can only change on a frame. At 1/60 s the delay is 27 frames, so one extra frame is
  // allowed, and 1e-6 absorbs the error of summing steps.
  EXPECT_GE(idle, kIdleDelay - 1e-6);
  EXPECT_LE(idle, kIdleDelay + kDt + 1e-6);
}

TEST_F(ConnectorTest, PerLineTalkingGoesIdleAfterEachTypedLineUnlessTheNextComesSooner) {
  connector->talkDuringWholeDialogue = false;
  m->StartDialogue(own);
  bool wentIdle = false;
  TypeLine(wentIdle);
  const double idle = SecondsUntilIdle();  // line 0 typed, the player waits
  EXPECT_GE(idle, kIdleDelay - 1e-6);
  EXPECT_LE(idle, kIdleDelay + kDt + 1e-6);
  m->Advance();
  EXPECT_TRUE(talking()) << "the next line talks again";
  wentIdle = false;
  TypeLine(wentIdle);
  // 0.2 s is less than the 0.45 s delay, so the pending idle must be dropped when the next line
  // starts.
  NextLineAfter(0.2, wentIdle);  // sooner than the delay
  TypeLine(wentIdle);
  EXPECT_FALSE(wentIdle) << "a line that starts within the delay keeps the character talking";
}

TEST_F(ConnectorTest, SaysWhoseDialogueItIs) {
  auto extra = MakeDialogue({"edificio dos"}, "Nubaro");
  auto runtime = MakeDialogue({"aviso"}, "Nubaro");
  auto other = MakeDialogue({"hola"}, "Amaru");
  struct Case {
    const char* what;
    bool hasOwn, runtimeManaged;
    CharacterDialogueRef asked;
    bool answer;
    int warnings;
  };
  // With a dialogue of its own, a connector accepts that one, its extras and registered ones.
  // Without one, it depends on the runtime mark: a marked connector accepts only what was
  // registered, while an unmarked one accepts even another character's dialogue, with a warning.
  const Case cases[] = {
      {"its own", true, false, own, true, 0},
      {"another host building's", true, false, extra, true, 0},
      {"a registered runtime one", true, false, runtime, true, 0},
      {"another character's", true, false, other, false, 0},
      {"none", true, false, nullptr, false, 0},
      {"without own, added by code", false, true, other, false, 0},
      {"without own, runtime one", false, true, runtime, true, 0},
      {"without own, authored", false, false, other, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::GameObject* o = w.engine().CreateObject("Personaje");
    auto* cn = o->AddComponent<CharacterAnimationDialogueConnector>();
    if (c.hasOwn) {
      cn->ownDialogue = own;
      // The empty entry comes first, so the search through the extras has to skip it and go on.
      cn->ownDialoguesExtra = {nullptr, extra};
    }
    if (c.runtimeManaged) cn->MarkRuntimeManaged();
    cn->RegisterRuntimeDialogue(runtime);
    // The capture is shared by all cases, so it is emptied to count this case's warnings alone.
    log.clear();
    EXPECT_EQ(cn->IsOwnDialogue(c.asked), c.answer);
    EXPECT_EQ(log.count(engine::LogLevel::Warning, "no tiene dialogo propio asignado"), c.warnings);
    EXPECT_EQ(cn->PrimaryDialogue(), c.hasOwn ? CharacterDialogueRef(own) : nullptr);
    cn->UnregisterRuntimeDialogue(runtime);
    // Once unregistered, the dialogue is refused, except by the connector with neither an own
    // dialogue nor the runtime mark, which accepts it by the fallback.
    EXPECT_EQ(cn->IsOwnDialogue(runtime), !c.hasOwn && !c.runtimeManaged);
  }
  connector->ownDialogue = nullptr;
  connector->ownDialoguesExtra = {nullptr, extra};
  EXPECT_EQ(connector->PrimaryDialogue(), extra) << "the first present extra";
}

TEST_F(ConnectorTest, AnotherCharactersDialogueLeavesItIdle) {
  m->StartDialogue(MakeDialogue({"hola"}, "Amaru"));
  w.StepFrames(10);
  EXPECT_FALSE(talking());
  EXPECT_FALSE(connector->isThisCharacterTalking());
}

}  // namespace
}  // namespace kemu::test
