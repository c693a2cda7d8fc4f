#pragma once
// The brand palette of code-built UI. Opaque, components 0..1.

#include "engine/base/math.h"

namespace kemu {

struct KeMuBrandColors {
  static constexpr engine::Color Azul{19 / 255.0f, 173 / 255.0f, 170 / 255.0f, 1.0f};
  static constexpr engine::Color Naranja{230 / 255.0f, 90 / 255.0f, 20 / 255.0f, 1.0f};
  static constexpr engine::Color Amarillo{242 / 255.0f, 187 / 255.0f, 22 / 255.0f, 1.0f};
  static constexpr engine::Color TextoSobreBoton{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace kemu
