#pragma once
// The renderers that make up a character's or a building's body for the
// dialogue camera: mesh and skinned-mesh renderers. Lines, trails and sprites
// (a route, a walk trail, a label) are drawn there too but are no body: they
// neither size a speaker nor hide it.

#include "engine/base/bounds.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace kemu {

class CuerposVisibles {
 public:
  static bool EsCuerpo(const engine::Renderer& r);

  // Joins the world boxes of the bodies on active objects under `raiz` that
  // `acepta(renderer)` keeps; false (and `b` untouched) when none was joined.
  template <typename Acepta>
  static bool Unir(const engine::Transform& raiz, engine::Bounds& b, Acepta&& acepta) {
    bool hay = false;
    for (const engine::Renderer* r : raiz.gameObject().GetComponentsInChildren<engine::Renderer>()) {
      if (!EsCuerpo(*r) || !acepta(*r)) continue;
      const engine::Bounds caja = r->bounds();
      if (hay) {
        b.Encapsulate(caja);
      } else {
        b = caja;
      }
      hay = true;
    }
    return hay;
  }
};

}  // namespace kemu
