#pragma once
// Holds the mesh a MeshRenderer on the same object draws.

#include <memory>

#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace engine {

class MeshFilter : public Component {
 public:
  // May be shared with other filters (built-in meshes are); never edited here.
  std::shared_ptr<const Mesh> sharedMesh;

  // This filter's own editable mesh: the shared one copied on first use, or a
  // new empty one. Assigning sharedMesh later replaces it.
  Mesh& mesh();

 private:
  std::shared_ptr<Mesh> own_;
};

}  // namespace engine
