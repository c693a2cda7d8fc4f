/*
 * Chooses and starts the dialogue of a building. ResolveDialogue and TryPlayDialogue both ask
 * FindSpeakingComponent first and fall back to the definition given to Init, so they agree on the
 * source.
 */
#include "game/core/one_per_object.h"
#include "game/routes/route_building_instance.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/interactive_dialogue.h"
#include "game/map/geo_anchored_building.h"

namespace kemu {

void RouteBuildingInstance::Awake() {
  FirstOfKindOnObject(*this, "RouteBuildingInstance");
}

void RouteBuildingInstance::Init(BuildingDefinitionRef definition, engine::Component* owner,
                                 GeoAnchoredBuilding* anchor) {
  Definition = std::move(definition);
  Owner = owner;
  Anchor = anchor;
}

InteractiveDialogue* RouteBuildingInstance::FindSpeakingComponent() const {
  if (auto* own = gameObject().GetComponent<InteractiveDialogue>()) return own;
  // Each child's subtree is searched to the end before the next child, so the order of the
  // children decides between several speakers.
  for (engine::Transform* child : gameObject().transform().children())
    if (auto* found = child->gameObject().GetComponentInChildren<InteractiveDialogue>(false)) return found;
  return nullptr;
}

CharacterDialogueRef RouteBuildingInstance::ResolveDialogue() const {
  if (const InteractiveDialogue* speaking = FindSpeakingComponent()) return speaking->DialogueData();
  return Definition ? Definition->dialogue : nullptr;
}

bool RouteBuildingInstance::TryPlayDialogue() {
  // The speaker's answer is final: when it refuses to start, the definition's dialogue is not
  // tried instead.
  if (InteractiveDialogue* speaking = FindSpeakingComponent()) return speaking->TryStartDialogue();
  if (!Definition || !Definition->dialogue) return false;
  DialogueManager* manager = DialogueManager::Instance();
  // Without a dialogue manager nothing can run, so the answer is false.
  return manager != nullptr && manager->StartDialogue(Definition->dialogue);
}

}  // namespace kemu
