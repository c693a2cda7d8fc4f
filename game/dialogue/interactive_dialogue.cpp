/*
 * Turns the player's entry into a trigger, or a direct request, into a start on the dialogue
 * manager. Entering marks the player as in range before a start is tried; leaving clears the mark
 * and does not end a running dialogue.
 */
#include "game/dialogue/interactive_dialogue.h"

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "game/dialogue/dialogue_manager.h"

namespace kemu {
namespace {

bool IsPlayer(const engine::Collider& c) { return c.gameObject().CompareTag(InteractiveDialogue::PlayerTag); }

}  // namespace

void InteractiveDialogue::Start() {
  const std::string tag = "[InteractiveDialogue] " + gameObject().name();
  if (!dialogueData)
    engine::Log::Warning(tag + ": sin CharacterDialogueSO asignado; este objeto no tiene nada que decir.");
  const auto* collider = gameObject().GetComponent<engine::Collider>();
  // An object without a collider gets no warning here; TryStartDialogue still works on it.
  if (autoStartOnTrigger && collider && !collider->isTrigger)
    engine::Log::Warning(tag + ": el Collider no es Trigger; el dialogo no empezara cuando entre el jugador.");
}

void InteractiveDialogue::OnTriggerEnter(engine::Collider& other) {
  if (!IsPlayer(other)) return;
  _playerInRange = true;
  if (autoStartOnTrigger) TryStartDialogue();
}

void InteractiveDialogue::OnTriggerExit(engine::Collider& other) {
  if (IsPlayer(other)) _playerInRange = false;
}

bool InteractiveDialogue::TryStartDialogue() {
  DialogueManager* manager = DialogueManager::Instance();
  if (!manager) {
    engine::Log::Warning("[InteractiveDialogue] " + gameObject().name() + ": DialogueManager no encontrado.");
    return false;
  }
  // Checked again at each request, since dialogueData is public and may be set or cleared after
  // Start has run.
  if (!dialogueData) {
    engine::Log::Warning("[InteractiveDialogue] " + gameObject().name() + ": Sin CharacterDialogueSO asignado.");
    return false;
  }
  return manager->StartDialogue(dialogueData);
}

}  // namespace kemu
