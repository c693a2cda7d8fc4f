/*
 * Plays dialogues through the box and checks what its elements show, how the voice moves and that
 * its duck is closed again. The manager drives the box with its advances, and the box answers
 * through hooks on the manager: the shown text, the voice clock and the condition that holds the
 * end. The display tests come first, then the voice, and last the set-ups with no document or no
 * layout, which build their own world. The language is a global setting, so the voice table sets
 * it back before each row.
 */
#include "game/dialogue/dialogue_toolkit_presenter.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/canvas/rich_text_model.h"
#include "tests/game/dialogue/dialogue_box_fixture.h"

namespace kemu {
namespace {

using engine::DisplayStyle;
using engine::Visibility;

class DialogueBoxTest : public test::DialogueBoxFixture {};

TEST_F(DialogueBoxTest, ShowsTheDialogueAndHidesBetweenDialogues) {
  // Between dialogues the root is hidden and also ignores picking, so it cannot take clicks meant
  // for what lies behind it.
  EXPECT_TRUE(Hidden("dialogue-root"));
  EXPECT_EQ(E("dialogue-root").pickingMode(), engine::PickingMode::Ignore);
  auto d = test::MakeDialogue({"Hola", "Adios"});
  d->lines[1].emotion = DialogueEmotion::Surprised;
  Start(d);
  EXPECT_FALSE(Hidden("dialogue-root"));
  EXPECT_EQ(E("dialogue-root").pickingMode(), engine::PickingMode::Position);
  EXPECT_EQ(E("character-name").text(), "Nubaro");
  EXPECT_FALSE(Displayed("portrait")) << "no sprite";
  EXPECT_TRUE(E("dialogue-panel").ClassListContains("emotion-neutral"));
  m->Advance();  // completes the line
  EXPECT_EQ(E("dialogue-text").text(), "Hola");
  EXPECT_EQ(E("continue-indicator").style().visibility, Visibility::Visible);
  w.Step(0.1);
  m->Advance();
  EXPECT_TRUE(E("dialogue-panel").ClassListContains("emotion-surprised"));
  EXPECT_FALSE(E("dialogue-panel").ClassListContains("emotion-neutral"));
  EXPECT_EQ(E("continue-indicator").style().visibility, Visibility::Hidden);
  m->ForceEndDialogue();
  EXPECT_TRUE(Hidden("dialogue-root"));
  EXPECT_EQ(E("dialogue-text").text(), "");
  EXPECT_EQ(E("character-name").text(), "");
  EXPECT_EQ(box->currentLineIndex(), -1);
  EXPECT_EQ(box->currentDialogue(), nullptr);
}

// Each character waits its UTF-16 length: "a", "ü" one wait each, the emoji
// two, and the label never holds part of a character.
TEST_F(DialogueBoxTest, TypesWholeCharactersAndWaitsPerUtf16Unit) {
  box->overrideTypeSpeed = 0.1f;
  m->defaultTextSpeed = 1;  // the manager's own typewriter stays behind the box's
  // The literal is split before the b because a hex escape takes in every hex digit that follows,
  // and b is one.
  const std::string line = "a\xC3\xBC\xF0\x9F\x98\x80" "b";  // "aü😀b"
  ASSERT_TRUE(m->StartDialogue(test::MakeDialogue({line})));
  std::vector<std::string> shown;
  std::vector<double> at;
  // The last character appears after 0.1 + 0.1 + 0.2 = 0.4 s, or 80 steps of 0.005 s, so the limit
  // of 200 steps only stops a box that never finishes.
  for (int i = 0; i < 200 && box->isTyping(); ++i) {
    const std::string& t = E("dialogue-text").text();
    if (shown.empty() || shown.back() != t) {
      shown.push_back(t);
      at.push_back(Now());
    }
    EXPECT_EQ(engine::DecodeUtf8(t).find(U'\uFFFD'), std::u32string::npos) << "half a character: " << t;
    w.Step(0.005);
  }
  const std::vector<std::string> expected = {"a", "a\xC3\xBC", "a\xC3\xBC\xF0\x9F\x98\x80", line};
  ASSERT_EQ(shown, expected);
  // The tolerance allows for two steps of 0.005 s, since a change is seen only at a step.
  EXPECT_NEAR(at[2] - at[1], 0.1, 0.011);
  EXPECT_NEAR(at[3] - at[2], 0.2, 0.011) << "the emoji takes two waits";
  EXPECT_EQ(E("continue-indicator").style().visibility, Visibility::Visible);
}

TEST_F(DialogueBoxTest, TypingSpeedComesFromTheBoxTheLineOrTheManager) {
  auto d = test::MakeDialogue({"abcdefghijkl"});
  m->defaultTextSpeed = 0.1f;
  // A speed of 0 counts as not set: the box's own value wins, then the line's, then the manager's.
  // With the first character at once, 0.45 s gives 1 + 4 = 5 characters at 0.1 s each, 1 + 1 = 2
  // at 0.25 s and 1 + 9 = 10 at 0.05 s.
  const struct {
    float boxSpeed, lineSpeed;
    int charsAfterHalfASecond;  // the first shows at once
  } cases[] = {{0, 0, 5}, {0, 0.25f, 2}, {0.05f, 0.25f, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charsAfterHalfASecond);
    box->overrideTypeSpeed = c.boxSpeed;
    d->lines[0].overrideTextSpeed = c.lineSpeed;
    ASSERT_TRUE(m->StartDialogue(d));
    w.StepFor(0.45, 0.005);
    // The length in bytes is the number of characters here, as the line is plain ASCII.
    EXPECT_NEAR(static_cast<int>(E("dialogue-text").text().size()), c.charsAfterHalfASecond, 1);
    m->ForceEndDialogue();
  }
}

TEST_F(DialogueBoxTest, ResolvesTheShownTextForTheManager) {
  Start(Welcome());
  LocalizationSettings::SetLanguage(DialogueLanguage::English);
  ASSERT_TRUE(m->DisplayTextProvider);
  const DialogueLine& first = m->currentDialogue()->lines[0];
  EXPECT_EQ(m->DisplayTextProvider(0, first), box->ResolveLineText(0, first));
  EXPECT_NE(box->ResolveLineText(0, first), first.text) << "the English translation";
}

// --- voice ---------------------------------------------------------------------------

class VoiceStateTest : public test::DialogueBoxFixture {
 protected:
  void Toggle() { box->ToggleAudio(); }
  // The fixture's voice lasts 3 s, so rendering 1.0 leaves it in the middle and 3.2 runs past its
  // end.
  void Play() { Start(test::MakeDialogue({"uno", "dos"})); }
  engine::AudioSource& Src() { return Source(); }
};

TEST_F(VoiceStateTest, EveryMoveOfTheVoiceKeepsAtMostOneDuck) {
  // Each row acts on a fresh set-up and names the state and the number of open ducks that must
  // follow; a duck is open only while the voice is Playing.
  const struct {
    const char* name;
    std::function<void()> act;
    VoiceState state;
    int ducks;
  } rows[] = {
      {"dialogue start plays the voice", [this] { Play(); }, VoiceState::Playing, 1},
      {"the voice ends", [this] { Play(); Render(3.2); }, VoiceState::Finished, 0},
      {"speaker off while it plays pauses it", [this] { Play(); Render(1.0); Toggle(); }, VoiceState::Paused, 0},
      {"speaker on resumes it", [this] { Play(); Render(1.0); Toggle(); Toggle(); }, VoiceState::Playing, 1},
      {"speaker off after the source stopped, before the watch saw it",
       [this] {
         Play();
         // Only the mixer runs here, with no step of the world, so the box has not yet noticed the
         // end when the toggle comes; the result must be Finished, not Paused.
         engine::AudioMixer::Of(w.engine()).RenderSecondsForTest(3.2);
         Toggle();
       },
       VoiceState::Finished, 0},
      {"speaker on after it finished starts again", [this] { Play(); Render(3.2); Toggle(); Toggle(); },
       VoiceState::Playing, 1},
      {"a restart by a language change keeps one duck",
       [this] { Play(); LocalizationSettings::SetLanguage(DialogueLanguage::German); }, VoiceState::Playing, 1},
      {"dialogue end stops it", [this] { Play(); m->ForceEndDialogue(); }, VoiceState::None, 0},
      {"no clip: no voice", [this] { box->lineVoiceClip = nullptr; Play(); }, VoiceState::None, 0},
      {"Raramuri: no voice", [this] { LocalizationSettings::SetLanguage(DialogueLanguage::Raramuri); Play(); },
       VoiceState::None, 0},
      {"switching to Raramuri stops it",
       [this] { Play(); LocalizationSettings::SetLanguage(DialogueLanguage::Raramuri); }, VoiceState::None, 0},
      {"speaker off by default: no voice", [this] { box->audioEnabledByDefault = false; Play(); }, VoiceState::None,
       0},
      {"then speaker on starts it", [this] { box->audioEnabledByDefault = false; Play(); Toggle(); },
       VoiceState::Playing, 1},
      {"component disabled", [this] { Play(); box->SetEnabled(false); }, VoiceState::None, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A row may leave the box disabled, without a clip or in another language, so all of it is set
    // back first. The step and the check make sure that no duck is carried over.
    m->ForceEndDialogue();
    box->SetEnabled(true);
    box->lineVoiceClip = voice;
    box->audioEnabledByDefault = true;
    LocalizationSettings::SetLanguage(DialogueLanguage::Spanish);
    w.Step();
    ASSERT_EQ(Ducks(), 0);
    row.act();
    EXPECT_EQ(box->voiceState(), row.state);
    EXPECT_EQ(Ducks(), row.ducks);
    EXPECT_EQ(box->duckActivo(), row.ducks == 1);
  }
}

TEST_F(VoiceStateTest, APauseKeepsThePositionAndAResumeGoesOnFromIt) {
  Play();
  Render(1.0);
  Toggle();
  const double at = Src().time();
  EXPECT_GT(at, 0.9);
  EXPECT_TRUE(E("audio-toggle").ClassListContains("muted"));
  Render(1.0);
  // A paused source must not move while the mixer goes on, hence the exact comparison.
  EXPECT_DOUBLE_EQ(Src().time(), at);
  Toggle();
  EXPECT_FALSE(E("audio-toggle").ClassListContains("muted"));
  Render(0.5);
  EXPECT_NEAR(Src().time(), at + 0.5, 0.05);
}

TEST_F(VoiceStateTest, TheVoiceClockAnswersOnlyWhilePlaying) {
  float t = -1, len = -1;
  EXPECT_FALSE(box->TryGetVoiceClock(t, len));
  Play();
  Render(1.0);
  ASSERT_TRUE(m->VoiceClock);
  EXPECT_TRUE(m->VoiceClock(t, len));
  EXPECT_NEAR(t, 1.0, 0.05);
  EXPECT_NEAR(len, 3.0, 1e-3);
  Toggle();
  EXPECT_FALSE(box->TryGetVoiceClock(t, len));
  // The clip is swapped before the restart below, which picks it up; 0.05 s lies under the limit
  // of 0.1 s.
  box->lineVoiceClip = test::SilentClip(0.05);
  m->ForceEndDialogue();
  Play();
  EXPECT_FALSE(box->TryGetVoiceClock(t, len)) << "a clip of 0.1 s or less paces nothing";
}

// The last line stays up with the indicator hidden until the voice ends.
TEST_F(VoiceStateTest, TheEndWaitsForTheVoice) {
  Play();
  AdvancePastLastLine();
  ASSERT_TRUE(m->IsEndHeld());
  EXPECT_TRUE(m->IsDialogueActive());
  EXPECT_EQ(E("continue-indicator").style().visibility, Visibility::Hidden);
  EXPECT_FALSE(Hidden("dialogue-root"));
  EXPECT_EQ(E("dialogue-text").text(), "dos");
  // The voice running out is enough to end the dialogue; no further advance is made.
  Render(3.2);
  EXPECT_FALSE(m->IsDialogueActive());
  EXPECT_TRUE(Hidden("dialogue-root"));
  EXPECT_TRUE(log.contains("[DialogueToolkitPresenter] Voz de test_Nubaro: voz_de_prueba"));
  EXPECT_TRUE(log.contains("[DialogueToolkitPresenter] Fin retenido hasta que termine la voz"));
  EXPECT_TRUE(log.contains("[DialogueToolkitPresenter] Voz terminada"));
}

TEST_F(VoiceStateTest, MutingWhileTheEndIsHeldEndsTheDialogue) {
  Play();
  AdvancePastLastLine();
  ASSERT_TRUE(m->IsEndHeld());
  // Elsewhere muting pauses the voice, but a paused voice would never reach its end and release
  // the hold. So the dialogue ends at once and the state is None, not Paused.
  Toggle();
  EXPECT_FALSE(m->IsDialogueActive());
  EXPECT_EQ(Ducks(), 0);
  EXPECT_EQ(box->voiceState(), VoiceState::None);
}

TEST_F(VoiceStateTest, EveryDialogueOpensWithTheSpeakerOn) {
  Play();
  Toggle();
  // The mute belongs to one dialogue only; the next start turns the speaker on again.
  EXPECT_FALSE(box->audioEnabled());
  m->ForceEndDialogue();
  Play();
  EXPECT_TRUE(box->audioEnabled());
  EXPECT_FALSE(E("audio-toggle").ClassListContains("muted"));
  EXPECT_EQ(box->voiceState(), VoiceState::Playing);
}

TEST_F(VoiceStateTest, AnInformationalDialogueHasNoSpeakerButton) {
  auto d = test::MakeDialogue({"Aviso"});
  d->isInformational = true;
  Start(d);
  EXPECT_FALSE(Displayed("audio-toggle"));
  EXPECT_EQ(box->voiceState(), VoiceState::Playing) << "a clip resolves for it, so it speaks";
  Toggle();
  EXPECT_TRUE(box->audioEnabled()) << "the toggle does nothing for it";
  EXPECT_EQ(box->voiceState(), VoiceState::Playing);
  m->ForceEndDialogue();
  Play();
  EXPECT_TRUE(Displayed("audio-toggle"));
}

TEST_F(VoiceStateTest, ABoxDestroyedMidVoiceLeavesNoDuckOpen) {
  Play();
  ASSERT_EQ(Ducks(), 1);
  w.engine().Destroy(boxObject);
  w.Step();
  EXPECT_EQ(Ducks(), 0);
  EXPECT_EQ(DialogueToolkitPresenter::Instance(), nullptr);
  EXPECT_FALSE(DialogueToolkitPresenter::TryHandleControlTap(540, 300));
  EXPECT_FALSE(m->VoiceClock) << "its hooks are gone";
  EXPECT_FALSE(m->EndHoldCondition);
  AdvancePastLastLine();
  EXPECT_FALSE(m->IsDialogueActive()) << "nothing holds the end any more";
}

TEST_F(VoiceStateTest, DisablingLeavesHooksSetByOthersInPlace) {
  // Replaces the hook the box had set. Disabling may clear only the box's own hooks, so this one
  // must remain while the other two go.
  m->VoiceClock = [](float& t, float& l) { return t = l = 1, true; };
  box->SetEnabled(false);
  EXPECT_TRUE(m->VoiceClock);
  EXPECT_FALSE(m->EndHoldCondition);
  EXPECT_FALSE(m->DisplayTextProvider);
  box->SetEnabled(true);
  EXPECT_TRUE(m->EndHoldCondition);
}

// --- set-up errors ---------------------------------------------------------------------

TEST(DialogueBoxSetUpTest, AMissingDocumentOrLayoutIsNamedAndTheBoxStaysInert) {
  // The display needs the document and its layout, the voice needs neither: the error is logged,
  // the tap and the panel top answer false, and the clip still plays.
  const struct {
    bool withDocument;
    const char* error;
  } cases[] = {{false, "[DialogueToolkitPresenter] Falta el componente UIDocument"},
               {true, "[DialogueToolkitPresenter] Falta el elemento raiz"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Opened before the world, so it catches the set-up messages.
    engine::LogCapture log;
    test::TestWorld w;
    auto* m = w.engine().CreateObject("DialogueManager")->AddComponent<DialogueManager>();
    engine::GameObject* o = w.engine().CreateObject("DialogueBox");
    if (c.withDocument) o->AddComponent<engine::UIDocument>();  // no layout assigned
    auto* box = o->AddComponent<DialogueToolkitPresenter>();
    box->lineVoiceClip = test::SilentClip(1.0);
    w.Step();
    EXPECT_TRUE(log.contains(c.error));
    ASSERT_TRUE(m->StartDialogue(test::MakeDialogue({"uno"})));
    w.Step();
    EXPECT_EQ(box->voiceState(), DialogueToolkitPresenter::VoiceState::Playing) << "the voice still works";
    float top = 1;
    EXPECT_FALSE(box->TryGetPanelTopViewportY(top));
    EXPECT_FALSE(DialogueToolkitPresenter::TryHandleControlTap(540, 300));
    m->ForceEndDialogue();
  }
}

}  // namespace
}  // namespace kemu
