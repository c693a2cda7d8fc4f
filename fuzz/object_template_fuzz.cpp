// Object templates: any text gives a template or an error naming the file, and
// a template read is one Instantiate can build without checking anything: no
// deeper than the limit, every box of a size of 0 or more, every mesh made with
// its box for bounds and at least one material.

#include <cmath>
#include <limits>

#include "engine/templates/object_template.h"
#include "fuzz/fuzz_support.h"

namespace {

// Equal sizes within float precision: the vertices sit at centre +- half the
// size, so far from the origin a small box is only as exact as the spacing of
// floats there (a 1.25 box centred 5.5e6 away comes out 1.0 or 1.5 tall).
bool SameBox(const engine::Bounds& a, const engine::Bounds& b) {
  const engine::Vector3 d = a.size() - b.size();
  const engine::Vector3 c = b.center;
  const float reach = std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z);
  const float tolerance = 1e-3f * (1 + std::fabs(a.size().x) + std::fabs(a.size().y) + std::fabs(a.size().z)) +
                          4 * std::numeric_limits<float>::epsilon() * reach;
  return std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance;
}

void CheckNode(const engine::TemplateNode& node, int depth) {
  fuzzing::Require(depth <= engine::ObjectTemplate::kMaxDepth, "nodes nest no deeper than the limit");
  if (node.mesh) {
    const engine::Vector3 size = node.mesh->box.size();
    fuzzing::Require(size.x >= 0 && size.y >= 0 && size.z >= 0, "a mesh box is not inside out");
    fuzzing::Require(node.mesh->mesh != nullptr, "a mesh node has its mesh");
    fuzzing::Require(SameBox(node.mesh->mesh->bounds(), node.mesh->box), "the mesh fills its box");
    fuzzing::Require(!node.mesh->materials.empty(), "a mesh has a material");
    for (const auto& material : node.mesh->materials)
      fuzzing::Require(material != nullptr && material->shader != nullptr, "every material has a shader");
  }
  if (node.collider) {
    const engine::Vector3 size = node.collider->box.size();
    fuzzing::Require(size.x >= 0 && size.y >= 0 && size.z >= 0, "a collider box is not inside out");
  }
  for (const engine::TemplateNode& child : node.children) CheckNode(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = fuzzing::ParseAsAsset<engine::ObjectTemplate>("KeMuModels/fuzz_model.json", data, size);
  if (!result.ok()) return 0;
  fuzzing::Require(result.asset->name == "fuzz_model", "a template is named after its file");
  CheckNode(result.asset->root, 1);
  return 0;
}
