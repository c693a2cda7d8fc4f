#pragma once
// Draws the mesh of the MeshFilter on its object; its local bounds are that
// mesh's bounds (empty without a filter or mesh).

#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 protected:
  Bounds ComputeLocalBounds() const override;
};

}  // namespace engine
