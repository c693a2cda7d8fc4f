/*
 * Passes a fade request to its listeners through one static event, created on first use.
 */
#include "game/minigames/minigame_music_bus.h"

namespace kemu {

engine::Event<float>& MinigameMusicBus::OnDesvanecer() {
  static engine::Event<float> evento;
  return evento;
}

void MinigameMusicBus::Desvanecer(float seconds) { OnDesvanecer().Invoke(seconds); }

void MinigameMusicBus::Reiniciar() { OnDesvanecer().Clear(); }

}  // namespace kemu
