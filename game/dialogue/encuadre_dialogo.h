#pragma once
// A character's own framing settings for the dialogue camera: pieces left
// out of its measured height (a flag on a staff, a banner) and a scale of the
// screen share it fills. At most one per object.

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Renderer;
class Transform;
}  // namespace engine

namespace kemu {

class EncuadreDialogo : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Renderer>> ignorarAlMedir;
  float escalaFraccion = 1;  // multiplies the screen share (1 = like the others)

  // True for a renderer listed in ignorarAlMedir (never for none).
  bool Ignora(const engine::Renderer* renderer) const;

  // The one on `t` or its parents, else on its children; nullptr.
  static EncuadreDialogo* DeHablante(const engine::Transform* t);
  // The one on `t` or its parents; nullptr.
  static EncuadreDialogo* EnOSobre(const engine::Transform* t);
};

}  // namespace kemu
