#pragma once
// Ties a character's animator to the dialogues that character speaks: while
// one of them runs the character is in its talking state and shows each
// line's emotion. It is also the character's identity for the rest of the
// dialogue subsystem (the dialogue camera asks connectors who speaks, the
// guide's queue and the host speech register their runtime dialogues here).
//
// Talking: on at once when the character's dialogue starts and at each line
// start; off `talkToIdleDelay` unscaled seconds after the dialogue ends (or,
// with talkDuringWholeDialogue off and animateWhileTyping on, after each line
// is typed), so a quick next line never passes through idle.

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/dialogue/character_dialogue_so.h"

namespace kemu {

class DialogueManager;

class CharacterAnimationDialogueConnector : public engine::Component {
 public:
  engine::Ref<engine::Animator> characterAnimator;      // absent: the one on this object; may stay absent
  CharacterDialogueRef ownDialogue;                     // the dialogue this character speaks
  std::vector<CharacterDialogueRef> ownDialoguesExtra;  // further ones (a host of several buildings)
  std::string isTalkingParam = "IsTalking";             // the animator's bool for talking
  std::string emotionParam = "Emotion";                 // the animator's int for the expression
  bool animateWhileTyping = true;
  float talkToIdleDelay = 0.45f;        // seconds talking goes on after a line or the dialogue ends
  bool talkDuringWholeDialogue = true;  // stay talking from the start to the end, idle once

  // Whether this character speaks `dialogue`: a runtime one registered here,
  // else one of its own. A connector with no own dialogue speaks every
  // dialogue (with a warning) unless it is runtime-managed, when it speaks none.
  bool IsOwnDialogue(const CharacterDialogueRef& dialogue) const;
  bool IsForDialogue(const CharacterDialogueRef& dialogue) const { return IsOwnDialogue(dialogue); }
  // ownDialogue, else the first present extra, else none.
  CharacterDialogueRef PrimaryDialogue() const;

  void RegisterRuntimeDialogue(const CharacterDialogueRef& dialogue);
  void UnregisterRuntimeDialogue(const CharacterDialogueRef& dialogue);
  // Added by code: without own dialogues it reacts only to runtime ones.
  void MarkRuntimeManaged() { _runtimeManaged = true; }
  // Takes the animator, checks its parameters again and subscribes anew.
  void SetAnimator(engine::Animator* animator);

  bool runtimeManaged() const { return _runtimeManaged; }
  bool isThisCharacterTalking() const { return _isThisCharacterTalking; }
  bool hasIsTalkingParam() const { return _hasIsTalkingParam; }
  bool hasEmotionParam() const { return _hasEmotionParam; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  void SetUpAnimator();
  void Subscribe();
  void Unsubscribe();
  void OnDialogueStarted(const CharacterDialogueRef& dialogue);
  void OnDialogueEnded();
  void OnLineStarted(const DialogueLine& line);
  void OnLineCompleted();
  void TalkNow();
  void IdleAfterDelay();
  void SetTalking(bool talking);
  engine::Routine IdleLater(float seconds);
  std::string Tag() const;

  bool _hasIsTalkingParam = false;
  bool _hasEmotionParam = false;
  bool _isThisCharacterTalking = false;
  std::vector<CharacterDialogueRef> _runtimeDialogues;  // a set: each once
  bool _runtimeManaged = false;
  engine::RoutineHandle _idleDelayRoutine;

  engine::Ref<DialogueManager> _subscribedTo;
  engine::ListenerId _startedSub = 0, _endedSub = 0, _lineStartedSub = 0, _lineCompletedSub = 0;
};

}  // namespace kemu
