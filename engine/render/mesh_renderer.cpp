/*
 * Looks the filter up anew on each call, so a swapped mesh shows in the bounds at once.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"

namespace engine {

Bounds MeshRenderer::ComputeLocalBounds() const {
  const auto* filter = gameObject().GetComponent<MeshFilter>();
  return filter && filter->sharedMesh ? filter->sharedMesh->bounds() : Bounds{};
}

}  // namespace engine
