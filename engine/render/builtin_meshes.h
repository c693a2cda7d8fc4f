#pragma once
// The engine's built-in meshes, centred on the origin:
//   "Quad"     1 x 1 in the x-y plane, facing -z (towards a camera looking +z)
//   "Cube"     1 x 1 x 1
//   "Sphere"   diameter 1
//   "Cylinder" diameter 1, height 2 (y from -1 to 1), capped
//   "Cone"     base diameter 1 at y = -0.5, apex at y = +0.5, capped
// Each is built once and shared read-only; MeshFilter::mesh() copies before edits.

#include <memory>
#include <string>

#include "engine/render/mesh.h"

namespace engine {

enum class PrimitiveType { Quad, Cube, Sphere, Cylinder, Cone };

const char* ToString(PrimitiveType type);

class BuiltinMeshes {
 public:
  static std::shared_ptr<const Mesh> Get(PrimitiveType type);
  // By name as listed above; nullptr for any other name.
  static std::shared_ptr<const Mesh> Find(const std::string& name);
};

}  // namespace engine
