/*
 * Caps the frame time for callers and offers a routine that waits for a run of smooth frames.
 */
#include "game/core/kemu_frame_estable.h"

#include <algorithm>

#include "engine/scene/time.h"

namespace kemu {

float KemuFrameEstable::Dt() { return std::min(static_cast<float>(engine::Time::unscaledDeltaTime()), MaxDtSec); }

engine::Routine KemuFrameEstable::Esperar() {
  const double inicio = engine::Time::realtimeSinceStartup();
  int suaves = 0;
  while (true) {
    co_await engine::NextFrame{};
    if (engine::Time::unscaledDeltaTime() <= FrameSuaveSec) {
      if (++suaves >= FramesSuavesSeguidos) co_return;
    } else {
      // One slow frame restarts the count, since the smooth frames must be consecutive.
      suaves = 0;
    }
    // Ends the wait on a device that never runs smoothly.
    if (engine::Time::realtimeSinceStartup() - inicio >= EsperaMaximaSec) co_return;
  }
}

}  // namespace kemu
