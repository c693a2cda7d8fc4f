#pragma once
// What a host character carries besides its model: the connector that turns
// its building's dialogue into talking and emotion on its animator, and the
// blink of its face when the face texture has a closed-eyes twin
// ("<name>_ojos_abiertos" beside "<name>_ojos_cerrados" in KeMuCharacters).
// Object templates hold engine parts only, so the spawner adds these.

#include "game/dialogue/character_dialogue_so.h"

namespace engine {
class GameObject;
}

namespace kemu {

class HostCharacterRig {
 public:
  // Adds the connector and the blink unless the host has them; the connector
  // then speaks `ownDialogue`.
  static void Attach(engine::GameObject& host, CharacterDialogueRef ownDialogue);
};

}  // namespace kemu
