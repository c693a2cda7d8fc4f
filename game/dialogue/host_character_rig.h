#pragma once
// What a host character carries besides its model: the connector that turns
// its building's dialogue into talking and emotion on its animator, and the
// blink of its face when the face texture has a closed-eyes twin
// ("<name>_ojos_abiertos" beside "<name>_ojos_cerrados" in KeMuCharacters).
// Object templates hold engine parts only, so the spawner adds these.
//
// Pieces a host carries that are no part of its figure (a flag on a staff, a
// banner) are tagged SinMedirEnDialogo in its model; the rig lists them in an
// EncuadreDialogo so the dialogue camera frames the host by its own height.

#include "game/dialogue/character_dialogue_so.h"

namespace engine {
class GameObject;
}

namespace kemu {

class HostCharacterRig {
 public:
  static constexpr const char* EtiquetaSinMedir = "SinMedirEnDialogo";

  // Adds the connector and the blink unless the host has them; the connector
  // then speaks `ownDialogue`. Tagged pieces go to the host's EncuadreDialogo.
  static void Attach(engine::GameObject& host, CharacterDialogueRef ownDialogue);

 private:
  static void ListarPiezasSinMedir(engine::GameObject& host);
};

}  // namespace kemu
