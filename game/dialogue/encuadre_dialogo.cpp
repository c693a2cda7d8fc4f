/*
 * Finds the framing component that applies to a speaker's transform and tells whether a renderer
 * is on its exclusion list; a component on the transform or above it wins over one below.
 */
#include "game/dialogue/encuadre_dialogo.h"

#include <algorithm>

#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace kemu {

bool EncuadreDialogo::Ignora(const engine::Renderer* renderer) const {
  // A null argument would otherwise match a list entry whose reference is empty.
  if (!renderer) return false;
  return std::any_of(ignorarAlMedir.begin(), ignorarAlMedir.end(),
                     [renderer](const engine::Ref<engine::Renderer>& r) { return r.get() == renderer; });
}

EncuadreDialogo* EncuadreDialogo::DeHablante(const engine::Transform* t) {
  if (!t) return nullptr;
  if (EncuadreDialogo* e = EnOSobre(t)) return e;
  return t->gameObject().GetComponentInChildren<EncuadreDialogo>();
}

EncuadreDialogo* EncuadreDialogo::EnOSobre(const engine::Transform* t) {
  return t ? t->gameObject().GetComponentInParent<EncuadreDialogo>() : nullptr;
}

}  // namespace kemu
