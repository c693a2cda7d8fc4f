#pragma once
// A deformable (boned) mesh. Headless, no pose is computed: its local bounds
// are the mesh's bounds unless set (authors set them to cover the animation).

#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  std::shared_ptr<const Mesh> sharedMesh;

 protected:
  Bounds ComputeLocalBounds() const override { return sharedMesh ? sharedMesh->bounds() : Bounds{}; }
};

}  // namespace engine
