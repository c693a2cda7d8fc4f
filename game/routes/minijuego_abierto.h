#pragma once
// Whether a minigame holds the player: the minigame launcher's overlay is
// open, or the puzzle overlay is wanted open (its request, not its finished
// transition). Time spent in a minigame does not count as waiting for a calm
// map. Neither launcher is in the game yet; each sets its probe when it
// comes, and an unset probe reads closed.

#include <functional>

namespace kemu {

struct MinijuegoAbierto {
  std::function<bool()> lanzadorAbierto;  // the minigame launcher's open flag; default none
  std::function<bool()> puzzleAbierto;    // the puzzle overlay launcher's open request; default none

  static MinijuegoAbierto& Get();
  // Both unset again.
  static void Reset() { Get() = {}; }

  static bool Ahora();
};

}  // namespace kemu
