#pragma once
// The fade of a full-screen overlay: a smoothstep of its opacity group's alpha
// on capped frame time, so a hitch slows a fade down instead of skipping it.

#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace engine {
class CanvasGroup;
}

namespace kemu {

class KemuFundido {
 public:
  // From the group's alpha now to `destino` over `duracion` s (at least 0.01).
  // The group blocks taps from the first step, whichever the direction, and
  // stops blocking only once it has faded to 0. Ends early if the group goes.
  static engine::Routine Grupo(engine::Ref<engine::CanvasGroup> grupo, float destino, float duracion);
};

}  // namespace kemu
