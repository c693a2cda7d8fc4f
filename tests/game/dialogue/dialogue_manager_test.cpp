/*
 * Drives a manager with the fixture's view on a stepped clock and judges it by the recorded
 * notifications, their times and the labels. A line is started, typed, completed and then left by
 * request, by reading time or by its share of a voice; past the last line the dialogue ends or is
 * held. Setting defaultTextSpeed to 0 takes typing out of the timing, and turning
 * autoAdvanceEnabled off leaves advancing to explicit calls. Steps of 0.1 s between requests clear
 * the debounce.
 */
#include "game/dialogue/dialogue_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu {
namespace {

using test::MakeDialogue;

const std::string kLong = "Bienvenido a Sarvena, hoy caminamos juntos.";  // 43 chars: 1.29 s of typing

class DialogueManagerTest : public test::DialogueFixture {};

TEST_F(DialogueManagerTest, AdvanceDebounce) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, int>> frames;  // (dt before the frame's requests, requests); dt 0: the start frame
    int index;
    bool typing;
  };
  const Case cases[] = {
      {"in the start frame", {{0, 1}}, 0, true},
      {"0.079 s after the start", {{0.079, 1}}, 0, true},
      {"0.08 s after the start", {{0.08, 1}}, 0, false},
      {"two requests in one frame", {{0.1, 2}}, 0, false},
      {"typing, then ready", {{0.1, 1}, {0.1, 1}}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one manager, and a start is dropped while a dialogue runs, so the previous
    // case has to be ended first. The step and the cleared events keep its end out of this case's
    // counts.
    m->ForceEndDialogue();
    w.Step();
    events.clear();
    m->StartDialogue(MakeDialogue({kLong, kLong}));
    for (const auto& [dt, requests] : c.frames) {
      if (dt > 0) w.Step(dt);
      for (int i = 0; i < requests; ++i) m->Advance();
    }
    EXPECT_EQ(m->currentLineIndex(), c.index);
    EXPECT_EQ(m->isTyping(), c.typing);
    EXPECT_EQ(Count("completed", 0), c.index == 0 && !c.typing ? 1 : (c.index == 1 ? 1 : 0));
  }
}

TEST_F(DialogueManagerTest, TypingRevealsGlyphsWithoutRelayoutAndTakesNTimesSpeed) {
  auto d = MakeDialogue({"Hola amigo", "x"});  // 10 characters, one space
  d->lines[1].overrideTextSpeed = 0.1f;
  m->defaultTextSpeed = 0.05f;
  m->autoAdvanceEnabled = false;
  const double start = Now();
  m->StartDialogue(d);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(name->text(), "Nubaro");
  EXPECT_EQ(text->revealedVisibleCount(), 1);  // the first character shows at once
  EXPECT_FALSE(indicator->activeSelf());
  const auto layout = text->layoutVersion();
  // At 0.05 s per character, 0.26 s adds five characters to the one shown at the start. That makes
  // six, "Hola a", of which five are visible.
  w.StepFor(0.26, 0.01);
  EXPECT_EQ(text->revealedVisibleCount(), 5);  // "Hola " plus "a": spaces draw nothing
  // An unchanged version shows that typing only raises the revealed count; the whole text was laid
  // out once at the start.
  EXPECT_EQ(text->layoutVersion(), layout);
  ASSERT_TRUE(w.StepUntil([&] { return !m->isTyping(); }, 200, 0.01));
  // Ten characters at 0.05 s give 0.5 s: spaces take their time too, and the last character waits
  // out its interval before the line is ready. The tolerance is one 0.01 s step and a little
  // rounding.
  EXPECT_NEAR(m->lineReadyTime() - start, 0.5, 0.011);
  EXPECT_EQ(text->revealedVisibleCount(), 9);
  EXPECT_TRUE(indicator->activeSelf());
  EXPECT_EQ(Count("completed", 0), 1);

  m->Advance();
  const double second = Now();
  ASSERT_TRUE(w.StepUntil([&] { return !m->isTyping(); }, 200, 0.01));
  EXPECT_NEAR(m->lineReadyTime() - second, 0.1, 0.011);  // its own speed, one character
}

TEST_F(DialogueManagerTest, CompletingATypingLineRaisesCompletedOnce) {
  m->autoAdvanceEnabled = false;
  m->StartDialogue(MakeDialogue({kLong}));
  w.Step(0.1);
  m->Advance();
  EXPECT_FALSE(m->isTyping());
  EXPECT_EQ(text->revealedVisibleCount(), 38);  // 43 characters, 5 spaces
  // Longer than the 1.29 s the line would have typed, so typing that had survived the cut would
  // raise a second completion here.
  w.StepFor(2.0);
  EXPECT_EQ(Count("completed", 0), 1);
  EXPECT_TRUE(m->IsDialogueActive());
}

// Without a line label of its own the manager still has to time lines:
// everything downstream waits for OnLineCompleted and a ready time.
TEST_F(DialogueManagerTest, LinesBecomeReadyWithoutOwnLabel) {
  m->dialogueText = nullptr;
  m->autoAdvanceEnabled = false;
  m->defaultTextSpeed = 0.05f;
  m->StartDialogue(MakeDialogue({"Hola amigo", kLong}));
  const double start = Now();
  ASSERT_TRUE(w.StepUntil([&] { return !m->isTyping(); }, 200, 0.01));
  // The same 0.5 s as with a label: ten characters at 0.05 s each.
  EXPECT_NEAR(m->lineReadyTime() - start, 0.5, 0.011);
  m->Advance();
  w.Step(0.1);
  m->Advance();  // cut short
  EXPECT_FALSE(m->isTyping());
  EXPECT_GE(m->lineReadyTime(), 0);
  EXPECT_EQ(Count("completed", 1), 1);
}

// The expected times fit 2.5 s plus 0.07 s per displayed character, kept between 4 and 15 s. So
// 100 characters give 9.5 s, 21 would give 3.97 s and are raised to 4, and 200 would give 16.5 s
// and are cut to 15.
TEST_F(DialogueManagerTest, ReadingTimeByDisplayedLength) {
  struct Case {
    const char* name;
    std::size_t ownChars;
    std::size_t providedChars;  // 0: no provider text
    double seconds;
  };
  const Case cases[] = {
      {"empty line", 0, 0, 4.0},        {"21 characters", 21, 0, 4.0},        {"100 characters", 100, 0, 9.5},
      {"200 characters", 200, 0, 15.0}, {"translation decides", 5, 100, 9.5},
  };
  m->defaultTextSpeed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string provided(c.providedChars, 'b');
    // An empty result means the provider has no text and the line's own is measured. In the last
    // case 100 provided characters outweigh 5 of its own, which alone would give the 4 s minimum.
    m->DisplayTextProvider = [&provided](int index, const DialogueLine&) { return index == 0 ? provided : ""; };
    events.clear();
    m->StartDialogue(MakeDialogue({std::string(c.ownChars, 'a'), "fin"}));
    ASSERT_TRUE(w.StepUntil([&] { return Count("line", 1) > 0; }, 2000, 0.01));
    EXPECT_NEAR(TimeOf("line", 1) - TimeOf("line", 0), c.seconds, 0.011);
    m->ForceEndDialogue();
  }
}

TEST_F(DialogueManagerTest, ThrowingDisplayProviderFallsBackToSourceText) {
  m->defaultTextSpeed = 0;
  m->DisplayTextProvider = [](int, const DialogueLine&) -> std::string { throw std::runtime_error("sin tabla"); };
  m->StartDialogue(MakeDialogue({std::string(100, 'a'), "fin"}));
  ASSERT_TRUE(w.StepUntil([&] { return Count("line", 1) > 0; }, 2000, 0.01));
  // 9.5 s is the reading time of the 100 source characters, so the failed call did not leave the
  // line measured as empty.
  EXPECT_NEAR(TimeOf("line", 1) - TimeOf("line", 0), 9.5, 0.011);
  EXPECT_TRUE(log.contains("DisplayTextProvider failed: sin tabla"));
}

// One voice covers the dialogue, shared by displayed line lengths.
TEST_F(DialogueManagerTest, VoiceSharesEndLines) {
  m->defaultTextSpeed = 0;
  m->autoAdvanceMinSeconds = m->autoAdvanceMaxSeconds = 100;  // reading time never decides here
  double voiceStart = 0;
  // The clock reports the voice's position and its length in seconds; returning true says that a
  // voice is there to follow.
  m->VoiceClock = [&](float& t, float& len) {
    t = static_cast<float>(Now() - voiceStart);
    len = 20;
    return true;
  };
  voiceStart = Now();
  m->StartDialogue(MakeDialogue({std::string(30, 'a'), std::string(60, 'b'), std::string(10, 'c')}));
  ASSERT_TRUE(w.StepUntil([&] { return !m->IsDialogueActive(); }, 3000, 0.01));
  // The lines hold 30, 60 and 10 of 100 characters, so over 20 s their shares end at 6, 18 and 20
  // s.
  EXPECT_NEAR(TimeOf("line", 1) - voiceStart, 6.0, 0.011);
  EXPECT_NEAR(TimeOf("line", 2) - voiceStart, 18.0, 0.011);
  EXPECT_NEAR(TimeOf("ended") - voiceStart, 20.0, 0.011);
}

TEST_F(DialogueManagerTest, VoicePacingHoldsAndShortClocksAreIgnored) {
  struct Case {
    const char* name;
    float voiceTime, voiceLength;
    std::string line0;
    double seconds;  // from line 0 ready to line 1
  };
  const Case cases[] = {
      {"voice already past its share", 19, 20, std::string(50, 'a'), 0.6},
      {"all lines empty: share ends at 0", 0, 20, "", 0.6},
      {"clock of 0.1 s: plain reading time", 0.05f, 0.1f, std::string(50, 'a'), 6.0},
  };
  m->defaultTextSpeed = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m->VoiceClock = [&c](float& t, float& len) {
      t = c.voiceTime;
      len = c.voiceLength;
      return true;
    };
    events.clear();
    m->StartDialogue(MakeDialogue({c.line0, c.line0.empty() ? "" : "fin"}));
    ASSERT_TRUE(w.StepUntil([&] { return Count("line", 1) > 0; }, 2000, 0.01));
    EXPECT_NEAR(TimeOf("line", 1) - TimeOf("completed", 0), c.seconds, 0.011);
    m->ForceEndDialogue();
  }
}

TEST_F(DialogueManagerTest, EndHoldTimeline) {
  bool voicePlaying = true;
  m->defaultTextSpeed = 0;
  m->autoAdvanceEnabled = false;
  // Reads the local flag by reference, so the test can stop the voice in the middle of a hold.
  m->EndHoldCondition = [&] { return voicePlaying; };
  m->StartDialogue(MakeDialogue({"uno", "dos"}));
  w.Step(0.1);
  m->Advance();  // to the last line
  w.Step(0.1);
  m->Advance();  // past it: held
  EXPECT_TRUE(m->IsDialogueActive());
  EXPECT_TRUE(m->IsEndHeld());
  EXPECT_EQ(m->currentLineIndex(), 1);
  EXPECT_EQ(Count("held"), 1);
  w.StepFor(1.0);
  EXPECT_TRUE(m->IsDialogueActive());
  m->Advance();  // still playing: held again
  EXPECT_EQ(Count("held"), 2);
  voicePlaying = false;
  EXPECT_EQ(Count("ended"), 0);
  // Clearing the flag raises nothing by itself; the manager asks the condition again in its next
  // frame and ends there.
  w.Step();
  EXPECT_FALSE(m->IsDialogueActive());
  EXPECT_FALSE(panel->activeSelf());
  // Further frames after the end must not announce it again.
  w.StepFor(0.5);
  EXPECT_EQ(Count("ended"), 1);

  // Released at once by the box when its voice stops.
  voicePlaying = true;
  m->autoAdvanceEnabled = true;
  m->autoAdvanceMinSeconds = m->autoAdvanceMaxSeconds = 1;
  m->StartDialogue(MakeDialogue({"solo"}));
  w.StepFor(1.2);
  EXPECT_TRUE(m->IsEndHeld());  // reading time ran out on the last line
  // A release is a request to check again, not an order to end: it does nothing while the
  // condition is true, and ends the dialogue within the call once it is false.
  m->ReleaseEndHold();
  EXPECT_TRUE(m->IsEndHeld());  // the condition still holds
  voicePlaying = false;
  m->ReleaseEndHold();
  EXPECT_FALSE(m->IsDialogueActive());
  EXPECT_EQ(Count("ended"), 2);
}

TEST_F(DialogueManagerTest, ThrowingHoldConditionLetsTheDialogueEnd) {
  m->defaultTextSpeed = 0;
  // A condition that throws counts as not holding, otherwise a broken voice could keep the
  // dialogue open for good.
  m->EndHoldCondition = []() -> bool { throw std::runtime_error("voz rota"); };
  m->StartDialogue(MakeDialogue({"uno"}));
  w.Step(0.1);
  m->Advance();
  EXPECT_FALSE(m->IsDialogueActive());
  EXPECT_TRUE(log.contains("EndHoldCondition failed: voz rota"));
}

TEST_F(DialogueManagerTest, ListenersAreIsolated) {
  std::vector<std::string> calls;
  // The failing listeners subscribe first, so that the second ones show whether a throw stops
  // those behind it. For the start it does not; for the hold it does.
  m->OnDialogueStarted.Subscribe([&](CharacterDialogueRef) -> void { throw std::runtime_error("listener 1"); });
  m->OnDialogueStarted.Subscribe([&](CharacterDialogueRef) { calls.push_back("started 2"); });
  m->OnEndHeld.Subscribe([&]() -> void { throw std::runtime_error("held 1"); });
  m->OnEndHeld.Subscribe([&] { calls.push_back("held 2"); });
  m->defaultTextSpeed = 0;
  m->EndHoldCondition = [] { return true; };
  m->StartDialogue(MakeDialogue({"uno"}));
  EXPECT_EQ(Count("line", 0), 1);  // the first line still shows
  w.Step(0.1);
  m->Advance();
  EXPECT_TRUE(m->IsEndHeld());                                // the failing listener does not undo the hold
  EXPECT_EQ(calls, (std::vector<std::string>{"started 2"}));  // one guard for the held listeners
  EXPECT_EQ(log.count(engine::LogLevel::Error, "listener 1"), 1);
  EXPECT_EQ(log.count(engine::LogLevel::Error, "held 1"), 1);
}

// A listener of the end may start the next dialogue; the end of the first
// must not hide or clear what the second has just shown.
TEST_F(DialogueManagerTest, DialogueStartedFromEndListenerKeepsItsView) {
  auto first = MakeDialogue({"adios"}, "Nubaro");
  auto second = MakeDialogue({"Soy la guardiana del puente"}, "Amaru");
  m->OnDialogueEnded.Subscribe([&](CharacterDialogueRef ended) {
    EXPECT_FALSE(m->IsDialogueActive());
    // The manager is already inactive when its end listeners run, so this nested start is
    // accepted. The comparison keeps the end of the second dialogue from starting it again.
    if (ended == first) m->StartDialogue(second);
  });
  m->defaultTextSpeed = 0;
  m->autoAdvanceEnabled = false;
  m->StartDialogue(first);
  w.Step(0.1);
  m->Advance();
  // Checked without a step: the second dialogue started inside Advance, and what remained of the
  // first one's ending has run by now.
  EXPECT_TRUE(m->IsDialogueActive());
  EXPECT_EQ(m->currentDialogue(), second);
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(name->text(), "Amaru");
  EXPECT_EQ(text->text(), "Soy la guardiana del puente");
  EXPECT_TRUE(indicator->activeSelf());
}

TEST_F(DialogueManagerTest, BadStartsAreDroppedWithTheirMessage) {
  EXPECT_FALSE(m->StartDialogue(nullptr));
  EXPECT_FALSE(m->StartDialogue(MakeDialogue({})));
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[DialogueManager] SO nulo o sin lineas."), 2);
  EXPECT_FALSE(m->IsDialogueActive());
  EXPECT_TRUE(events.empty());

  auto running = MakeDialogue({kLong, kLong});
  EXPECT_TRUE(m->StartDialogue(running));
  // Lets several glyphs appear, so a dropped start that reset the typing would show in the count.
  w.StepFor(0.2);
  const int revealed = text->revealedVisibleCount();
  EXPECT_FALSE(m->StartDialogue(MakeDialogue({"otro"}))) << "the caller learns its start was dropped";
  EXPECT_EQ(log.count(engine::LogLevel::Info, "[DialogueManager] Dialogo ya activo. Ignorado."), 1);
  EXPECT_EQ(m->currentDialogue(), running);
  EXPECT_TRUE(m->isTyping());
  EXPECT_EQ(text->revealedVisibleCount(), revealed);
  EXPECT_EQ(Count("started"), 1);

  // A start that its own listener ends at once did not leave a dialogue running.
  m->ForceEndDialogue();
  // The dialogue ends inside StartDialogue, so the result has to come from the state after the
  // listeners have run.
  m->OnDialogueStarted.Subscribe([this](CharacterDialogueRef) { m->ForceEndDialogue(); });
  EXPECT_FALSE(m->StartDialogue(MakeDialogue({"breve"})));
  EXPECT_FALSE(m->IsDialogueActive());
}

TEST_F(DialogueManagerTest, RestartShowsLineZeroWithoutNewStart) {
  m->defaultTextSpeed = 0;
  m->autoAdvanceEnabled = false;
  m->EndHoldCondition = [] { return true; };
  m->StartDialogue(MakeDialogue({"uno", "dos"}));
  w.Step(0.1);
  m->Advance();
  w.Step(0.1);
  m->Advance();
  ASSERT_TRUE(m->IsEndHeld());
  m->RestartFromFirstLine();
  EXPECT_FALSE(m->IsEndHeld());
  EXPECT_EQ(m->currentLineIndex(), 0);
  EXPECT_EQ(Count("line", 0), 2);
  EXPECT_EQ(Count("started"), 1);
}

TEST_F(DialogueManagerTest, SecondManagerDestroysItsOwnObject) {
  auto* other = w.engine().CreateObject("OtherManager");
  other->AddComponent<DialogueManager>();
  // The newcomer goes with its whole object during this frame, and the first manager stays the
  // instance.
  w.Step();
  EXPECT_EQ(DialogueManager::Instance(), m);
  EXPECT_EQ(w.engine().Find("OtherManager"), nullptr);
}

}  // namespace
}  // namespace kemu
