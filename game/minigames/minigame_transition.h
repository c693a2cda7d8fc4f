#pragma once
// The full-screen fade every minigame load and unload happens behind. The
// overlay lives on one persistent object, built on first use (and again if it
// was destroyed), and every fade runs there, so a fade finishes even when the
// scene that asked for it is unloaded meanwhile. The overlay blocks taps from
// the start of any fade until a fade to transparent ends.

#include "engine/base/math.h"
#include "engine/scene/routine.h"

namespace kemu {

class MinigameTransitionRunner;

class MinigameTransition {
 public:
  static constexpr const char* NombreObjeto = "MinigameTransition";
  static constexpr const char* NombreFundido = "Fundido";
  static constexpr int OrdenCanvas = 1500;  // above the minigame chrome
  static constexpr engine::Vector2 ResolucionReferencia{1080, 1920};
  static constexpr float DuracionFundido = 0.28f;  // s of capped frame time
  static constexpr engine::Color ColorFundido{0.98f, 0.965f, 0.945f, 1.0f};

  // Routines for the caller to wait on: to opaque, and (after smooth frames)
  // back to transparent.
  static engine::Routine FadeOut();
  static engine::Routine FadeIn();

  // The runner, or none before the first fade.
  static MinigameTransitionRunner* Runner();

 private:
  static MinigameTransitionRunner& Inicializar();
  static engine::Routine EsperarEnRunner(float destino, bool esperarFramesEstables);
};

}  // namespace kemu
