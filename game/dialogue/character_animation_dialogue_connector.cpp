/*
 * Turns the dialogue manager's events into two animator parameters, a bool for talking and an int
 * for emotion. Set-up records which of them the animator has, and later writes check those flags.
 * A dialogue start decides whether this character speaks, and the line and end events act on that
 * stored answer. Going idle runs through a delay that new talk cancels. Subscriptions are tied to
 * the manager they were made on and end when the component is disabled.
 */
#include "game/dialogue/character_animation_dialogue_connector.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "game/dialogue/dialogue_manager.h"

namespace kemu {

using engine::AnimatorParameterType;

std::string CharacterAnimationDialogueConnector::Tag() const {
  return "[CharacterAnimationDialogueConnector] " + gameObject().name();
}

// --- set-up and subscription -------------------------------------------------------

void CharacterAnimationDialogueConnector::Awake() { SetUpAnimator(); }

void CharacterAnimationDialogueConnector::SetUpAnimator() {
  if (!characterAnimator) characterAnimator = gameObject().GetComponent<engine::Animator>();
  engine::Animator* animator = characterAnimator.get();
  if (!animator) {
    // Cleared because an earlier animator may have set them; after SetAnimator(nullptr) a stale
    // true would let later steps go on as if the parameter existed.
    _hasIsTalkingParam = _hasEmotionParam = false;
    engine::Log::Info(Tag() +
                      ": no tiene Animator asignado; las animaciones de dialogo quedan apagadas hasta que "
                      "se asigne uno.");
    return;
  }
  _hasIsTalkingParam = animator->HasParameter(isTalkingParam, AnimatorParameterType::Bool);
  _hasEmotionParam = animator->HasParameter(emotionParam, AnimatorParameterType::Int);
  if (!_hasIsTalkingParam)
    engine::Log::Info(Tag() + ": no se encontro el parametro bool '" + isTalkingParam +
                      "' en el Animator; agregalo para animar al personaje cuando habla.");
  if (!_hasEmotionParam)
    engine::Log::Info(Tag() + ": no se encontro el parametro int '" + emotionParam +
                      "' en el Animator; agregalo para mostrar la emocion de cada linea.");
}

void CharacterAnimationDialogueConnector::SetAnimator(engine::Animator* animator) {
  characterAnimator = animator;
  SetUpAnimator();
  if (isActiveAndEnabled()) Subscribe();
}

void CharacterAnimationDialogueConnector::OnEnable() { Subscribe(); }

void CharacterAnimationDialogueConnector::Start() {
  if (!DialogueManager::Instance()) {
    engine::Log::Warning(Tag() + ": no hay DialogueManager en la escena; el personaje no se animara al hablar.");
    return;
  }
  // Covers a manager that did not exist yet at OnEnable. If that call already subscribed,
  // Subscribe drops the old listeners first, so none doubles.
  Subscribe();
}

void CharacterAnimationDialogueConnector::OnDisable() { Unsubscribe(); }

// Always from scratch, so the connector listens exactly once, and to the
// manager that lives now.
void CharacterAnimationDialogueConnector::Subscribe() {
  Unsubscribe();
  DialogueManager* m = DialogueManager::Instance();
  if (!m) return;
  _subscribedTo = m;
  // The lambdas hold a bare `this`, so they must be removed before the component goes away;
  // OnDisable does it.
  _startedSub = m->OnDialogueStarted.Subscribe([this](const CharacterDialogueRef& d) { OnDialogueStarted(d); });
  _endedSub = m->OnDialogueEnded.Subscribe([this](const CharacterDialogueRef&) { OnDialogueEnded(); });
  _lineStartedSub = m->OnLineStarted.Subscribe([this](int, const DialogueLine& line) { OnLineStarted(line); });
  _lineCompletedSub = m->OnLineCompleted.Subscribe([this](int, const DialogueLine&) { OnLineCompleted(); });
}

void CharacterAnimationDialogueConnector::Unsubscribe() {
  // The ids come from the manager stored at subscription, so they go back to that one and not to
  // the current Instance(). If it is gone, only the reference is cleared.
  if (DialogueManager* m = _subscribedTo.get()) {
    m->OnDialogueStarted.Unsubscribe(_startedSub);
    m->OnDialogueEnded.Unsubscribe(_endedSub);
    m->OnLineStarted.Unsubscribe(_lineStartedSub);
    m->OnLineCompleted.Unsubscribe(_lineCompletedSub);
  }
  _subscribedTo.Reset();
}

// --- whose dialogue ---------------------------------------------------------------------

bool CharacterAnimationDialogueConnector::IsOwnDialogue(const CharacterDialogueRef& dialogue) const {
  if (!dialogue) return false;
  // Pointers are compared, not ids: another object with the same id is no match. Runtime dialogues
  // come first, so they count even when no own dialogue is assigned.
  if (std::find(_runtimeDialogues.begin(), _runtimeDialogues.end(), dialogue) != _runtimeDialogues.end()) return true;
  // Empty slots do not count as assigned: no ownDialogue with extras {null, null} is treated as
  // having none.
  const bool anyExtra = std::any_of(ownDialoguesExtra.begin(), ownDialoguesExtra.end(),
                                    [](const CharacterDialogueRef& d) { return d != nullptr; });
  if (!ownDialogue && !anyExtra) {
    if (_runtimeManaged) return false;
    engine::Log::Warning(Tag() + ": no tiene dialogo propio asignado; reacciona a todos los dialogos.");
    return true;
  }
  return dialogue == ownDialogue ||
         std::find(ownDialoguesExtra.begin(), ownDialoguesExtra.end(), dialogue) != ownDialoguesExtra.end();
}

CharacterDialogueRef CharacterAnimationDialogueConnector::PrimaryDialogue() const {
  if (ownDialogue) return ownDialogue;
  for (const CharacterDialogueRef& d : ownDialoguesExtra)
    if (d) return d;
  return nullptr;
}

// Null and repeats are ignored, so one UnregisterRuntimeDialogue undoes any number of
// registrations.
void CharacterAnimationDialogueConnector::RegisterRuntimeDialogue(const CharacterDialogueRef& dialogue) {
  if (dialogue && std::find(_runtimeDialogues.begin(), _runtimeDialogues.end(), dialogue) == _runtimeDialogues.end())
    _runtimeDialogues.push_back(dialogue);
}

void CharacterAnimationDialogueConnector::UnregisterRuntimeDialogue(const CharacterDialogueRef& dialogue) {
  if (dialogue) std::erase(_runtimeDialogues, dialogue);
}

// --- talking ------------------------------------------------------------------------------

void CharacterAnimationDialogueConnector::OnDialogueStarted(const CharacterDialogueRef& dialogue) {
  _isThisCharacterTalking = IsOwnDialogue(dialogue);
  if (_isThisCharacterTalking) TalkNow();
}

void CharacterAnimationDialogueConnector::OnLineStarted(const DialogueLine& line) {
  if (!_isThisCharacterTalking) return;
  if (_hasEmotionParam)
    if (engine::Animator* a = characterAnimator.get()) a->SetInteger(emotionParam, static_cast<int>(line.emotion));
  TalkNow();
}

void CharacterAnimationDialogueConnector::OnLineCompleted() {
  // With talkDuringWholeDialogue off and a 0.45 s delay, a next line that starts 0.2 s after this
  // one was typed cancels the wait in TalkNow, and the bool stays true throughout.
  if (_isThisCharacterTalking && !talkDuringWholeDialogue && animateWhileTyping) IdleAfterDelay();
}

void CharacterAnimationDialogueConnector::OnDialogueEnded() {
  if (!_isThisCharacterTalking) return;
  IdleAfterDelay();
  _isThisCharacterTalking = false;
}

void CharacterAnimationDialogueConnector::TalkNow() {
  // A countdown left from the previous line would otherwise switch talking off in the middle of
  // this one.
  _idleDelayRoutine.Stop();
  SetTalking(true);
}

void CharacterAnimationDialogueConnector::IdleAfterDelay() {
  if (!characterAnimator || !_hasIsTalkingParam) return;
  // Restarts the countdown: if a line completes and the dialogue ends 0.1 s later, idle comes 0.55
  // s after the line, not 0.45.
  _idleDelayRoutine.Stop();
  if (talkToIdleDelay <= 0 || !isActiveAndEnabled()) {
    SetTalking(false);
    return;
  }
  _idleDelayRoutine = StartRoutine(IdleLater(talkToIdleDelay));
}

engine::Routine CharacterAnimationDialogueConnector::IdleLater(float seconds) {
  // Unscaled time passes even when the game clock is slowed or stopped, so the character still
  // comes to rest.
  co_await engine::WaitUnscaled{seconds};
  SetTalking(false);
}

void CharacterAnimationDialogueConnector::SetTalking(bool talking) {
  if (!_hasIsTalkingParam) return;
  if (engine::Animator* a = characterAnimator.get()) a->SetBool(isTalkingParam, talking);
}

}  // namespace kemu
