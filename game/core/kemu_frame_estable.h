#pragma once
// The capped frame step of fades and music easing, and a wait for smooth frames.

#include "engine/scene/routine.h"

namespace kemu {

class KemuFrameEstable {
 public:
  static constexpr float MaxDtSec = 1.0f / 30.0f;
  static constexpr float FrameSuaveSec = 0.034f;  // a frame this short or shorter counts as smooth
  static constexpr int FramesSuavesSeguidos = 4;
  static constexpr float EsperaMaximaSec = 0.9f;

  // The unscaled frame time, capped at 1/30 s, so a hitch does not skip a fade.
  static float Dt();
  // Ends after 4 consecutive smooth frames, or once 0.9 s of real time passed.
  static engine::Routine Esperar();
};

}  // namespace kemu
