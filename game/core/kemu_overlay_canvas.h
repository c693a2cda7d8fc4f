#pragma once
// The canvas of a screen built in code: drawn over the scenes at its sorting
// order, hit by the pointer, and scaled with the screen from a reference
// resolution, width and height matched equally.

#include "engine/base/math.h"

namespace engine {
class Canvas;
class GameObject;
}  // namespace engine

namespace kemu {

class KemuOverlayCanvas {
 public:
  // Adds the canvas, its scaler and its rect to `raiz`.
  static engine::Canvas* Agregar(engine::GameObject& raiz, int orden, engine::Vector2 resolucionReferencia);
};

}  // namespace kemu
