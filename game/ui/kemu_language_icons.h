#pragma once
// The language selector's three icons, drawn in code: a round badge, a globe
// and a check mark. Each is a white coverage texture (alpha rounded half to
// even), made on first use and shared by every selector for the whole run.

#include <memory>

#include "engine/render/texture.h"

namespace kemu {

class KemuLanguageIcons {
 public:
  static constexpr int CirculoSize = 128;   // pixels
  static constexpr int GloboSize = 128;     // pixels
  static constexpr int PalomitaSize = 64;   // pixels

  // "KemuLang_Circulo": a disc of radius 63 with a one-pixel soft edge.
  static std::shared_ptr<engine::Sprite> Circulo();
  // "KemuLang_Globo": a ring of radius 56 with its equator, two parallels, the
  // central meridian and an elliptic meridian, all 7 px strokes.
  static std::shared_ptr<engine::Sprite> Globo();
  // "KemuLang_Palomita": a tick of two 8 px strokes.
  static std::shared_ptr<engine::Sprite> Palomita();
};

}  // namespace kemu
