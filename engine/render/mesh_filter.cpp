/*
 * Copies sharedMesh on first access, and again once sharedMesh has been pointed elsewhere.
 */
#include "engine/render/mesh_filter.h"

namespace engine {

Mesh& MeshFilter::mesh() {
  if (!own_ || sharedMesh != own_) {
    own_ = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
    sharedMesh = own_;
  }
  return *own_;
}

}  // namespace engine
