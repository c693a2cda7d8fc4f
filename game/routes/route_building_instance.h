#pragma once
// The run-time side of one route building on the map: which building it is,
// who spawned it, where it came from, whether it has been visited and whether
// its dialogue was shown, and which dialogue it speaks. The route manager puts
// one on every building object it spawns; at most one per object (a second
// removes itself). All state is public so that the spawner and stored
// progress set it directly.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/dialogue/character_dialogue_so.h"
#include "game/routes/building_definition.h"

namespace kemu {

class GeoAnchoredBuilding;
class InteractiveDialogue;

class RouteBuildingInstance : public engine::Component {
 public:
  BuildingDefinitionRef Definition;            // the building this object represents
  engine::Ref<engine::Component> Owner;        // the component that spawned it (the route manager)
  engine::Ref<GeoAnchoredBuilding> Anchor;     // the geo anchor on the same object; may be absent
  bool WasReusedFromScene = false;             // found in the scene by name rather than instantiated
  bool WasSpawnedFromAddressable = false;      // instantiated from on-demand content
  bool IsVisited = false;                      // objective done for this player, route and placement
  bool DialogueAlreadyShown = false;           // objective opened once since spawn or restart

  void Init(BuildingDefinitionRef definition, engine::Component* owner, GeoAnchoredBuilding* anchor);
  void SetReusedFromScene(bool reused) { WasReusedFromScene = reused; }
  void SetSpawnedFromAddressable(bool addressable) { WasSpawnedFromAddressable = addressable; }
  void MarkDialogueShown() { DialogueAlreadyShown = true; }
  void MarkVisited() { IsVisited = true; }
  // From stored progress: no event, and the dialogue flag stays as it is.
  void SetVisitedSilently(bool visited) { IsVisited = visited; }
  void ResetForRestart() {
    IsVisited = false;
    DialogueAlreadyShown = false;
  }

  // The speaking component's dialogue (even none) when the building has one,
  // else the definition's dialogue, else none.
  CharacterDialogueRef ResolveDialogue() const;
  // Starts the building's dialogue; true only when it really runs (a start the
  // dialogue manager drops, because another dialogue runs, answers false).
  bool TryPlayDialogue();

  // The InteractiveDialogue on the object (enabled or not), else on the
  // nearest active descendant, depth first; nullptr when there is none.
  InteractiveDialogue* FindSpeakingComponent() const;

 protected:
  void Awake() override;
};

}  // namespace kemu
