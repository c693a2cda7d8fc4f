#pragma once
// One-way word from a launcher to the open minigame's music: fade out now,
// over this many seconds. Each music director listening does its own fade.

#include "engine/base/event.h"

namespace kemu {

class MinigameMusicBus {
 public:
  static engine::Event<float>& OnDesvanecer();
  static void Desvanecer(float seconds);
  // Start-up reset: drops every listener.
  static void Reiniciar();
};

}  // namespace kemu
