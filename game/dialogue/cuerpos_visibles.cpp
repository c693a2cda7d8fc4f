/*
 * Decides by runtime type which renderers count as a body; classes derived from the two also pass.
 */
#include "game/dialogue/cuerpos_visibles.h"

#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace kemu {

bool CuerposVisibles::EsCuerpo(const engine::Renderer& r) {
  return dynamic_cast<const engine::MeshRenderer*>(&r) || dynamic_cast<const engine::SkinnedMeshRenderer*>(&r);
}

}  // namespace kemu
