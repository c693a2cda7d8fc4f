// The box in the chosen language: what a language change does to a dialogue
// under way, and the language buttons' look.

#include <gtest/gtest.h>

#include "game/core/dialogue_localization.h"
#include "tests/game/dialogue/dialogue_box_fixture.h"

namespace kemu {
namespace {

class DialogueBoxLanguageTest : public test::DialogueBoxFixture {
 protected:
  // The welcome at its second line, typing or fully shown.
  void OpenAtSecondLine(bool lineDone) {
    Start(Welcome());
    // Moves the voice on by half a second, so that a later time near 0 can only mean a restart.
    Render(0.5);
    m->Advance();  // completes line 0
    w.Step(0.1);
    m->Advance();  // line 1 starts typing
    w.Step(0.1);
    if (lineDone) {
      m->Advance();
      w.Step(0.1);
    }
    ASSERT_EQ(m->currentLineIndex(), 1);
    ASSERT_EQ(box->isTyping(), !lineDone);
  }
  // Asks the box for the text in the language current at the time of the call, so the tests call
  // it after the change.
  std::string Line(int index) { return box->ResolveLineText(index, m->currentDialogue()->lines[index]); }
};

TEST_F(DialogueBoxLanguageTest, ALanguageChangeRestartsTheVoiceWithTheTextOrRetypesTheLine) {
  const struct {
    const char* name;
    bool muted, lineDone;
    DialogueLanguage to;
    int lineAfter;
    VoiceState voiceAfter;
    bool typingAfter;
  } rows[] = {
      {"voice playing, line typing", false, false, DialogueLanguage::English, 0, VoiceState::Playing, true},
      {"voice playing, line shown", false, true, DialogueLanguage::German, 0, VoiceState::Playing, true},
      {"voice muted, line typing", true, false, DialogueLanguage::English, 1, VoiceState::None, true},
      {"voice muted, line shown", true, true, DialogueLanguage::German, 1, VoiceState::None, false},
      {"to Raramuri, voice playing", false, true, DialogueLanguage::Raramuri, 1, VoiceState::None, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The former dialogue ends before the language goes back to Spanish, so the reset cannot
    // restart it.
    m->ForceEndDialogue();
    LocalizationSettings::SetLanguage(DialogueLanguage::Spanish);
    OpenAtSecondLine(row.lineDone);
    // Muted only after the start, as each dialogue opens with the speaker on.
    if (row.muted) box->ToggleAudio();
    LocalizationSettings::SetLanguage(row.to);
    EXPECT_TRUE(m->IsDialogueActive());
    EXPECT_EQ(m->currentLineIndex(), row.lineAfter);
    EXPECT_EQ(box->voiceState(), row.voiceAfter);
    EXPECT_EQ(box->isTyping(), row.typingAfter);
    const std::string shown = E("dialogue-text").text();
    const std::string full = Line(row.lineAfter);
    if (row.typingAfter) {
      // While typing, the label must hold the beginning of the new language's text, as "Hel" is of
      // "Hello"; once done, the whole of it.
      EXPECT_TRUE(!shown.empty() && full.starts_with(shown)) << shown;
    } else {
      EXPECT_EQ(shown, full);
    }
    if (row.voiceAfter == VoiceState::Playing) {
      EXPECT_LT(Source().time(), 0.01) << "the voice starts over";
    }
    EXPECT_EQ(Ducks(), row.voiceAfter == VoiceState::Playing ? 1 : 0);
    EXPECT_EQ(Displayed("audio-toggle"), row.to != DialogueLanguage::Raramuri);
    EXPECT_EQ(E("character-name").text(), DialogueLocalization::GetCharacterName(m->currentDialogue().get()));
  }
}

TEST_F(DialogueBoxLanguageTest, AnEndHeldForTheVoiceEndsInRaramuriAndStartsOverInAVoicedLanguage) {
  const struct {
    DialogueLanguage to;
    bool activeAfter;
  } rows[] = {{DialogueLanguage::Raramuri, false}, {DialogueLanguage::English, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.to));
    m->ForceEndDialogue();
    LocalizationSettings::SetLanguage(DialogueLanguage::Spanish);
    Start(Welcome());
    AdvancePastLastLine();
    ASSERT_TRUE(m->IsEndHeld());
    LocalizationSettings::SetLanguage(row.to);
    EXPECT_EQ(m->IsDialogueActive(), row.activeAfter);
    EXPECT_EQ(Ducks(), row.activeAfter ? 1 : 0);
    if (row.activeAfter) {
      EXPECT_FALSE(m->IsEndHeld());
      EXPECT_EQ(m->currentLineIndex(), 0);
    } else {
      EXPECT_TRUE(Hidden("dialogue-root"));
    }
  }
}

TEST_F(DialogueBoxLanguageTest, ExactlyTheCurrentLanguagesButtonIsActive) {
  // The index in this list must match the value of the language enum: at lang = 2 only lang-de may
  // carry the class.
  const char* buttons[] = {"lang-es", "lang-en", "lang-de", "lang-ra"};
  for (int lang = 3; lang >= 0; --lang) {
    LocalizationSettings::SetLanguage(static_cast<DialogueLanguage>(lang));
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(E(buttons[b]).ClassListContains(DialogueToolkitPresenter::ActiveLanguageClass), b == lang)
          << buttons[b] << " in language " << lang;
  }
}

}  // namespace
}  // namespace kemu
