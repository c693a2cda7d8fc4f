#pragma once
// The persistent host of the minigame fade overlay and of its fades.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace engine {
class CanvasGroup;
}

namespace kemu {

class MinigameTransitionRunner : public engine::Component {
 public:
  // Alpha, tap blocking and interactable of the whole overlay.
  engine::CanvasGroup* grupo() const { return _grupo.get(); }

  // Builds the canvas, its group (transparent, letting taps through) and the
  // full-screen fade image on this object.
  void ConstruirOverlay();
  // One fade to `destino` (1 opaque, 0 transparent), after smooth frames when asked.
  engine::Routine Fundido(float destino, bool esperarFramesEstables);

 private:
  engine::Ref<engine::CanvasGroup> _grupo;
};

}  // namespace kemu
