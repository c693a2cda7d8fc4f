#pragma once
// One dialogue asset on a scene object, started when the player's collider
// (tag "Player") enters the object's trigger, or when asked (building visits,
// a tap on the object). The start goes to the dialogue manager, which drops
// it while another dialogue runs.

#include "engine/anim/animator.h"
#include "engine/physics/trigger_listener.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/dialogue/character_dialogue_so.h"

namespace kemu {

class InteractiveDialogue : public engine::Component, public engine::TriggerListener {
 public:
  static constexpr const char* PlayerTag = "Player";

  CharacterDialogueRef dialogueData;                // this character's name and lines
  bool autoStartOnTrigger = true;                   // false: only an explicit request starts it
  engine::Ref<engine::Animator> characterAnimator;  // for the scene's own use; the dialogue code ignores it

  bool IsPlayerInRange() const { return _playerInRange; }
  const CharacterDialogueRef& DialogueData() const { return dialogueData; }
  engine::Animator* CharacterAnimator() const { return characterAnimator.get(); }

  // Starts dialogueData on the dialogue manager; true when it runs now.
  bool TryStartDialogue();

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

 protected:
  void Start() override;

 private:
  bool _playerInRange = false;
};

}  // namespace kemu
