// The box in the chosen language: the language buttons, the speaker button's
// look, and what a language change does to a dialogue under way.

#include "engine/ui/document/visual_element.h"
#include "game/core/dialogue_localization.h"
#include "game/core/localization_settings.h"
#include "game/dialogue/dialogue_input_handler.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/dialogue_toolkit_presenter.h"

namespace kemu {

bool DialogueToolkitPresenter::SpeakerApplies() const {
  if (LocalizationSettings::CurrentLanguage() == DialogueLanguage::Raramuri) return false;
  return !(_currentDialogue && _currentDialogue->isInformational);
}

void DialogueToolkitPresenter::RefreshAudioToggle() {
  engine::VisualElement* button = _el.audioToggle;
  if (!button) return;
  button->EnableInClassList(MutedClass, !_audioEnabled);
  button->style().display = SpeakerApplies() ? engine::DisplayStyle::Flex : engine::DisplayStyle::None;
}

void DialogueToolkitPresenter::RefreshLanguageButtons() {
  const DialogueLanguage current = LocalizationSettings::CurrentLanguage();
  const struct {
    engine::VisualElement* button;
    DialogueLanguage language;
  } buttons[] = {{_el.langEs, DialogueLanguage::Spanish},
                 {_el.langEn, DialogueLanguage::English},
                 {_el.langDe, DialogueLanguage::German},
                 {_el.langRa, DialogueLanguage::Raramuri}};
  for (const auto& b : buttons)
    if (b.button) b.button->EnableInClassList(ActiveLanguageClass, b.language == current);
}

void DialogueToolkitPresenter::SetLanguageFromButton(DialogueLanguage language) {
  if (!DialogueInputHandler::HasPointerAuthority()) LocalizationSettings::SetLanguage(language);
}

// A voice restarts with the text at the first line, so both begin together;
// without a voice only the line on show changes language.
void DialogueToolkitPresenter::HandleLanguageChanged(DialogueLanguage language) {
  RefreshLanguageButtons();
  RefreshAudioToggle();
  if (DialogueManager* m = DialogueManager::Instance()) m->ResetAutoAdvanceTimer();
  if (language == DialogueLanguage::Raramuri) DetenerVozYDuck();
  const DialogueManager* m = DialogueManager::Instance();
  if (!m || !m->IsDialogueActive() || !_currentDialogue) return;
  PlayVoiceClip();
  // A held end with no voice in the new language has just ended the dialogue.
  m = DialogueManager::Instance();
  if (!m || !m->IsDialogueActive() || !_currentDialogue) return;
  SetLabel(_el.characterName, DialogueLocalization::GetCharacterName(_currentDialogue.get()));
  if (_voiceState == VoiceState::Playing) {
    DialogueManager::Instance()->RestartFromFirstLine();
    return;
  }
  RetypeCurrentLine();
}

void DialogueToolkitPresenter::RetypeCurrentLine() {
  if (!_el.dialogueText || !_currentDialogue) return;
  if (_currentLineIndex < 0 || _currentLineIndex >= static_cast<int>(_currentDialogue->lines.size())) return;
  const DialogueLine& line = _currentDialogue->lines[static_cast<std::size_t>(_currentLineIndex)];
  std::string text = ResolveLineText(_currentLineIndex, line);
  if (isTyping())
    StartTyping(std::move(text), ResolveTypeSpeed(line));
  else
    SetLabel(_el.dialogueText, text);
}

}  // namespace kemu
