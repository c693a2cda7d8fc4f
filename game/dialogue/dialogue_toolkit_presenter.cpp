/*
 * Shows the manager's dialogue in a UI document and gives the manager its displayed text, voice
 * clock and end hold. It subscribes in OnEnable, or in Start if no manager existed yet; from then
 * on the manager's notifications drive the name, portrait, emotion, typing and continue mark. The
 * box types with a routine of its own, and the manager's completion notice cuts that short and
 * puts in the full text. OnDisable undoes the subscriptions and hooks, while the click bindings
 * last until OnDestroy or a new element lookup.
 */
#include "game/dialogue/dialogue_toolkit_presenter.h"

#include <utility>

#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas/rich_text_model.h"
#include "engine/ui/document/ui_document.h"
#include "engine/ui/document/visual_element.h"
#include "game/core/dialogue_localization.h"
#include "game/core/kemu_gain_filter.h"
#include "game/core/localization_settings.h"
#include "game/core/scene_singleton.h"
#include "game/dialogue/code_point_typing.h"
#include "game/dialogue/dialogue_input_handler.h"
#include "game/dialogue/dialogue_manager.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<DialogueToolkitPresenter>;
constexpr const char* kTag = "[DialogueToolkitPresenter] ";

// The manager's hooks are set as these callables, so that on disable the box
// clears only the hooks that still point at it and leaves others' in place.
struct EndHoldHook {
  // A raw pointer, valid only while the box lives, so the hook must be removed before the box
  // goes; UnsubscribeFromManager does this on disable.
  DialogueToolkitPresenter* box;
  bool operator()() const { return box->VoiceHoldsDialogueEnd(); }
};
struct DisplayTextHook {
  DialogueToolkitPresenter* box;
  std::string operator()(int index, const DialogueLine& line) const { return box->ResolveLineText(index, line); }
};
struct VoiceClockHook {
  DialogueToolkitPresenter* box;
  bool operator()(float& time, float& length) const { return box->TryGetVoiceClock(time, length); }
};

template <typename Hook, typename Fn>
void ClearIfOurs(Fn& fn, const DialogueToolkitPresenter* box) {
  // target returns null when the function holds another type of callable, which spares hooks set
  // by other code. Comparing the box also spares a hook set by another presenter.
  const Hook* hook = fn.template target<Hook>();
  if (hook && hook->box == box) fn = nullptr;
}

const char* EmotionName(DialogueEmotion e) {
  switch (e) {
    case DialogueEmotion::Happy:
      return "happy";
    case DialogueEmotion::Sad:
      return "sad";
    case DialogueEmotion::Angry:
      return "angry";
    case DialogueEmotion::Surprised:
      return "surprised";
    case DialogueEmotion::Serious:
      return "serious";
    case DialogueEmotion::Neutral:
      break;
  }
  // Neutral and numbers outside the enum, which a stored value could hold, both end here.
  return "neutral";
}

std::string EmotionClass(DialogueEmotion e) { return std::string(DialogueToolkitPresenter::EmotionClassPrefix) + EmotionName(e); }

}  // namespace

DialogueToolkitPresenter* DialogueToolkitPresenter::Instance() { return Singleton::Instance(); }

// --- set-up ---------------------------------------------------------------------

void DialogueToolkitPresenter::Awake() {
  Singleton::Claim(*this, SecondInstance::TakesOver);
  // The lambda captures nothing and calls a static method, so the shared test holds no pointer to
  // this box.
  DialogueInputHandler::SetControlTapTest(
      [](engine::Vector2 p) { return DialogueToolkitPresenter::TryHandleControlTap(p.x, p.y); });
  if (!document) document = gameObject().GetComponent<engine::UIDocument>();
  TakeAudioSource();
  _audioEnabled = audioEnabledByDefault;
  _typeBuilder.reserve(256);
  LookUpElements();
}

// Takes an audio source and gain filter already on the object before adding new ones, so settings
// made on existing components are kept apart from those written here.
void DialogueToolkitPresenter::TakeAudioSource() {
  auto* source = gameObject().GetComponent<engine::AudioSource>();
  if (!source) source = gameObject().AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->SetLoop(false);
  source->spatialBlend = 0;
  _audioSource = source;
  auto* gain = source->gameObject().GetComponent<KemuGainFilter>();
  if (!gain) gain = source->gameObject().AddComponent<KemuGainFilter>();
  gain->SetGanancia(VoiceGain);
}

void DialogueToolkitPresenter::LookUpElements() {
  // Must come before the element pointers are cleared, as UnbindClicks needs the old root to tell
  // whether its tree is still the document's.
  UnbindClicks();
  _el = {};
  engine::UIDocument* doc = document.get();
  if (!doc) {
    engine::Log::Error(std::string(kTag) + "Falta el componente UIDocument; el cuadro de dialogo no se muestra.");
    return;
  }
  engine::VisualElement* root = doc->rootVisualElement();
  if (!root) {
    engine::Log::Error(std::string(kTag) +
                       "Falta el elemento raiz: el UIDocument no tiene asignado ningun layout (dialogo).");
    return;
  }
  // A layout may leave elements out: Bind, ShowBox, SetContinueVisible, SetLabel and SetEmotion
  // each skip a null element.
  _el.root = root->Q("dialogue-root");
  _el.panel = root->Q("dialogue-panel");
  _el.portrait = root->Q("portrait");
  _el.characterName = root->Q("character-name");
  _el.dialogueText = root->Q("dialogue-text");
  _el.continueIndicator = root->Q("continue-indicator");
  _el.audioToggle = root->Q("audio-toggle");
  _el.langEs = root->Q("lang-es");
  _el.langEn = root->Q("lang-en");
  _el.langDe = root->Q("lang-de");
  _el.langRa = root->Q("lang-ra");
  BindClicks();
  // The box starts hidden and is shown by HandleDialogueStarted, so an idle scene shows no empty
  // panel.
  ShowBox(false);
  SetContinueVisible(false);
  RefreshAudioToggle();
  RefreshLanguageButtons();
}

void DialogueToolkitPresenter::BindClicks() {
  // Each element has its own slot in _clicks. Two sharing a slot would overwrite the listener id
  // needed to unsubscribe the first.
  Bind(_el.panel, 0, &DialogueToolkitPresenter::OnPanelClicked);
  Bind(_el.audioToggle, 1, &DialogueToolkitPresenter::OnSpeakerClicked);
  Bind(_el.langEs, 2, &DialogueToolkitPresenter::OnSpanishClicked);
  Bind(_el.langEn, 3, &DialogueToolkitPresenter::OnEnglishClicked);
  Bind(_el.langDe, 4, &DialogueToolkitPresenter::OnGermanClicked);
  Bind(_el.langRa, 5, &DialogueToolkitPresenter::OnRaramuriClicked);
}

// The listener holds a weak handle: a document that outlives the box never
// calls into it.
void DialogueToolkitPresenter::Bind(engine::VisualElement* element, int slot,
                                    void (DialogueToolkitPresenter::*action)()) {
  if (!element) return;
  engine::Ref<DialogueToolkitPresenter> self(this);
  _clicks[slot] = {element, element->clicked().Subscribe([self, action] {
                     if (DialogueToolkitPresenter* box = self.get()) (box->*action)();
                   })};
}

// Only while the document still holds the tree the clicks were bound on; a
// document on its way out takes its elements and their listeners with it.
void DialogueToolkitPresenter::UnbindClicks() {
  const engine::UIDocument* doc = document.get();
  const bool treeLive = doc && !doc->isDestroyed() && _el.root && doc->rootVisualElement() &&
                        _el.root->panel() == doc->panel();
  for (ClickBinding& c : _clicks) {
    if (treeLive && c.element) c.element->clicked().Unsubscribe(c.id);
    // Cleared even when the tree is no longer live, so old pointers and ids are not used against a
    // new tree.
    c = {};
  }
}

// --- hooking -----------------------------------------------------------------------

void DialogueToolkitPresenter::OnEnable() {
  SubscribeToManager();
  SubscribeToLanguage();
  RefreshLanguageButtons();
}

// Second chance for a box enabled before the manager existed; if OnEnable already subscribed, the
// _subscribed flag makes this call do nothing.
void DialogueToolkitPresenter::Start() { SubscribeToManager(); }

void DialogueToolkitPresenter::SubscribeToManager() {
  if (_subscribed) return;
  DialogueManager* m = DialogueManager::Instance();
  // Returning with _subscribed still false lets a later call try again.
  if (!m) return;
  _manager = m;
  _managerSubs[0] = m->OnDialogueStarted.Subscribe([this](const CharacterDialogueRef& d) { HandleDialogueStarted(d); });
  _managerSubs[1] = m->OnDialogueEnded.Subscribe([this](const CharacterDialogueRef&) { HandleDialogueEnded(); });
  _managerSubs[2] = m->OnLineStarted.Subscribe([this](int i, const DialogueLine& l) { HandleLineStarted(i, l); });
  _managerSubs[3] = m->OnLineCompleted.Subscribe([this](int i, const DialogueLine& l) { HandleLineCompleted(i, l); });
  _managerSubs[4] = m->OnEndHeld.Subscribe([this] { HandleDialogueEndHeld(); });
  m->EndHoldCondition = EndHoldHook{this};
  m->DisplayTextProvider = DisplayTextHook{this};
  m->VoiceClock = VoiceClockHook{this};
  _subscribed = true;
}

void DialogueToolkitPresenter::UnsubscribeFromManager() {
  // Uses the manager subscribed to, not the current instance, because the listener ids are valid
  // only for the events that issued them. If it has been destroyed, only the box's own state is
  // reset.
  DialogueManager* m = _manager.get();
  if (_subscribed && m) {
    m->OnDialogueStarted.Unsubscribe(_managerSubs[0]);
    m->OnDialogueEnded.Unsubscribe(_managerSubs[1]);
    m->OnLineStarted.Unsubscribe(_managerSubs[2]);
    m->OnLineCompleted.Unsubscribe(_managerSubs[3]);
    m->OnEndHeld.Unsubscribe(_managerSubs[4]);
    ClearIfOurs<EndHoldHook>(m->EndHoldCondition, this);
    ClearIfOurs<DisplayTextHook>(m->DisplayTextProvider, this);
    ClearIfOurs<VoiceClockHook>(m->VoiceClock, this);
  }
  _subscribed = false;
  _manager = nullptr;
}

void DialogueToolkitPresenter::SubscribeToLanguage() {
  // Dropping an earlier subscription first leaves one listener however often this is called.
  UnsubscribeFromLanguage();
  _languageSub = LocalizationSettings::OnLanguageChanged().Subscribe(
      [this](DialogueLanguage language) { HandleLanguageChanged(language); });
  _localizationSubscribed = true;
}

void DialogueToolkitPresenter::UnsubscribeFromLanguage() {
  if (_localizationSubscribed) LocalizationSettings::OnLanguageChanged().Unsubscribe(_languageSub);
  _localizationSubscribed = false;
}

void DialogueToolkitPresenter::OnDisable() {
  // Comes before ReleaseEndHold for two reasons: the hold condition must be gone for the end to be
  // released, and the end that follows no longer reaches HandleDialogueEnded. That is why typing
  // and voice are stopped explicitly below.
  UnsubscribeFromManager();
  // With the hooks gone nothing holds the end any more: a held dialogue ends.
  if (DialogueManager* m = DialogueManager::Instance()) m->ReleaseEndHold();
  UnsubscribeFromLanguage();
  StopTyping();
  DetenerVozYDuck();
}

void DialogueToolkitPresenter::OnDestroy() {
  Singleton::Release(*this);
  UnbindClicks();
  UnsubscribeFromLanguage();
  TerminarVoiceDuck();
  // The test is shared, so it is cleared only when no presenter is left; one that has taken over
  // still needs it.
  if (!Instance()) DialogueInputHandler::SetControlTapTest(nullptr);
}

// --- dialogue notifications -----------------------------------------------------------

void DialogueToolkitPresenter::HandleDialogueStarted(const CharacterDialogueRef& dialogue) {
  if (!dialogue) return;
  _currentDialogue = dialogue;
  // Reset per dialogue, so each one can log its held end once.
  _endHeldLogged = false;
  SetLabel(_el.characterName, DialogueLocalization::GetCharacterName(dialogue.get()));
  if (engine::VisualElement* portrait = _el.portrait) {
    // Without a sprite the portrait leaves the layout altogether, unlike the continue mark, which
    // is only made invisible.
    const bool hasSprite = dialogue->characterSprite != nullptr;
    portrait->style().display = hasSprite ? engine::DisplayStyle::Flex : engine::DisplayStyle::None;
    portrait->style().backgroundImage = std::shared_ptr<const engine::Sprite>(dialogue->characterSprite);
  }
  // A speaker switched off in one dialogue does not stay off in the next; each starts from the
  // default.
  _audioEnabled = audioEnabledByDefault;
  RefreshAudioToggle();
  PlayVoiceClip();
  // The voice may have ended the dialogue already (a listener's call back in).
  if (_currentDialogue == dialogue) ShowBox(true);
}

void DialogueToolkitPresenter::HandleLineStarted(int index, const DialogueLine& line) {
  StopTyping();
  SetContinueVisible(false);
  SetEmotion(line.emotion);
  // Set before the routine starts, so the stored index already matches the line when its first
  // characters appear.
  _currentLineIndex = index;
  StartTyping(ResolveLineText(index, line), ResolveTypeSpeed(line));
}

void DialogueToolkitPresenter::HandleLineCompleted(int index, const DialogueLine& line) {
  // The manager's timing decides when a line is complete. The box may still be typing then,
  // because its text can be longer than the source text the manager times, so the routine stops
  // and the full text replaces the partial one.
  StopTyping();
  SetLabel(_el.dialogueText, ResolveLineText(index, line));
  SetContinueVisible(true);
}

// Every advance past the last line holds again; the log says it once.
void DialogueToolkitPresenter::HandleDialogueEndHeld() {
  // The mark would invite a tap that cannot go on while the end is held.
  SetContinueVisible(false);
  if (_endHeldLogged) return;
  _endHeldLogged = true;
  engine::Log::Info(std::string(kTag) + "Fin retenido hasta que termine la voz" +
                    (_voiceClip ? " " + _voiceClip->name : std::string()) + ".");
}

void DialogueToolkitPresenter::HandleDialogueEnded() {
  StopTyping();
  DetenerVozYDuck();
  ShowBox(false);
  SetContinueVisible(false);
  SetLabel(_el.dialogueText, {});
  SetLabel(_el.characterName, {});
  _currentDialogue = nullptr;
  _voiceClip = nullptr;
  // -1 means no line, since 0 is the first valid index.
  _currentLineIndex = -1;
}

std::string DialogueToolkitPresenter::ResolveLineText(int index, const DialogueLine& line) const {
  const CharacterDialogueSO* dialogue = _currentDialogue.get();
  // A box enabled in the middle of a dialogue has missed its start notification and stored
  // nothing, so it asks the manager which dialogue runs. The same text serves for display and,
  // through DisplayTextHook, for the manager's reading time and voice split, which keeps the
  // pacing in step with what the player sees.
  if (!dialogue)
    if (const DialogueManager* m = DialogueManager::Instance()) dialogue = m->currentDialogue().get();
  return DialogueLocalization::GetLineText(dialogue, index, line.text);
}

// --- the view -------------------------------------------------------------------------

void DialogueToolkitPresenter::ShowBox(bool shown) {
  if (!_el.root) return;
  _el.root->EnableInClassList(HiddenClass, !shown);
  // Changing the class alone would leave the hidden root open to picking; Ignore keeps it from
  // being the target of a tap.
  _el.root->SetPickingMode(shown ? engine::PickingMode::Position : engine::PickingMode::Ignore);
}

// Hidden keeps its space, so the line never reflows when it appears.
void DialogueToolkitPresenter::SetContinueVisible(bool visible) {
  if (_el.continueIndicator)
    _el.continueIndicator->style().visibility = visible ? engine::Visibility::Visible : engine::Visibility::Hidden;
}

void DialogueToolkitPresenter::SetLabel(engine::VisualElement* label, const std::string& text) {
  if (label) label->SetText(text);
}

void DialogueToolkitPresenter::SetEmotion(DialogueEmotion emotion) {
  if (!_el.panel) return;
  // Removes every emotion class before adding one, so the panel carries a single emotion and the
  // previous one need not be remembered.
  for (int e = 0; e < kDialogueEmotionCount; ++e) _el.panel->RemoveFromClassList(EmotionClass(static_cast<DialogueEmotion>(e)));
  _el.panel->AddToClassList(EmotionClass(emotion));
}

std::string DialogueToolkitPresenter::shownName() const { return _el.characterName ? _el.characterName->text() : ""; }
std::string DialogueToolkitPresenter::shownText() const { return _el.dialogueText ? _el.dialogueText->text() : ""; }

// --- typing ---------------------------------------------------------------------------

float DialogueToolkitPresenter::ResolveTypeSpeed(const DialogueLine& line) const {
  // The box's own override wins over the line's speed, then comes the manager's default, and the
  // constant serves only when there is no manager. This override changes the typing in the box
  // alone: the manager still times the line by the line's speed or its own default.
  if (overrideTypeSpeed > 0) return overrideTypeSpeed;
  if (line.overrideTextSpeed > 0) return line.overrideTextSpeed;
  const DialogueManager* m = DialogueManager::Instance();
  return m ? m->DefaultTextSpeed() : FallbackTypeSpeed;
}

void DialogueToolkitPresenter::StartTyping(std::string text, float speed) {
  StopTyping();
  _typingRoutine = StartRoutine(TypeLine(std::move(text), speed));
}

void DialogueToolkitPresenter::StopTyping() {
  // Stopping before a new routine starts matters because both would append to the same
  // _typeBuilder and mix two lines.
  _typingRoutine.Stop();
  _typingRoutine = {};
}

// One code point at a time, waiting once per UTF-16 unit it takes.
// NOLINTNEXTLINE(performance-unnecessary-value-param): a routine must own its text
engine::Routine DialogueToolkitPresenter::TypeLine(std::string text, float speed) {
  _typeBuilder.clear();
  SetLabel(_el.dialogueText, _typeBuilder);
  if (!text.empty()) {
    // Decoding first keeps multi-byte characters whole: "ñ" takes two bytes in UTF-8 but is
    // appended in one step, so the label never receives half a character.
    for (const char32_t c : engine::DecodeUtf8(text)) {
      engine::AppendUtf8(_typeBuilder, c);
      SetLabel(_el.dialogueText, _typeBuilder);
      co_await WaitAfterCodePoint(c, speed);
    }
  }
  // An empty text comes straight here. The mark follows the box's own typing, so it can appear
  // before the manager reports the line complete.
  SetContinueVisible(true);
}

// --- clicks -----------------------------------------------------------------------------

// The input handler, when it polls the pointer, performs these through the
// control-tap test: the document's own clicks then stay idle, so one tap acts once.
void DialogueToolkitPresenter::OnPanelClicked() {
  if (DialogueInputHandler::HasPointerAuthority()) return;
  DialogueManager* m = DialogueManager::Instance();
  if (m && m->IsDialogueActive()) m->Advance();
}

void DialogueToolkitPresenter::OnSpeakerClicked() {
  // The authority check sits here and not in ToggleAudio, so the speaker can still be switched by
  // a direct call while document clicks are idle.
  if (!DialogueInputHandler::HasPointerAuthority()) ToggleAudio();
}

void DialogueToolkitPresenter::ToggleAudio() {
  // When the speaker does not apply, the setting, the button and the reading timer all stay as
  // they are.
  if (!SpeakerApplies()) return;
  _audioEnabled = !_audioEnabled;
  RefreshAudioToggle();
  // A line that is already waiting gets its full reading time again from the moment of the switch;
  // a line still being typed is not affected.
  if (DialogueManager* m = DialogueManager::Instance()) m->ResetAutoAdvanceTimer();
  if (_audioEnabled)
    ResumeVoice();
  else
    PauseVoice();
}

}  // namespace kemu
