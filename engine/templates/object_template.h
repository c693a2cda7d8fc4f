#pragma once
// An object template: a tree of nodes authored as JSON
// (resources/KeMuModels/<stem>.json, resources/KeMuCharacters/<stem>.json),
// read once per resources folder as a typed asset and built into scene
// objects by Instantiate (template_instantiator.h). Each node:
//
//   { "name": "Catedral", "tag": "Untagged", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//     "mesh": { "box": { "center": [0, 10, 0], "size": [40, 20, 60] }, "skinned": false,
//               "materials": [ { "name": "Piedra", "shader": "Standard", "color": [0.9, 0.9, 0.85, 1],
//                                "textures": { "_MainTex": "KeMuCharacters/aurelia_ojos_abiertos" } } ] },
//     "collider": { "box": { "center": [0, 10, 0], "size": [40, 20, 60] }, "isTrigger": false },
//     "animator": { "parameters": [ { "name": "IsTalking", "type": "bool" } ] },
//     "children": [ { ... } ] }
//
// Every field may be left out. The root's name defaults to the file stem, a
// child's to "Node"; rotation is local Euler degrees in the engine's order.
// Textures are image assets (image_asset.h) in the slots of the material's
// shader. The mesh, the materials and the animator controller are made once,
// here, and shared by every instance.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/base/bounds.h"
#include "engine/base/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/store/asset_reader.h"

namespace engine {

struct TemplateMesh {
  Bounds box{{0, 0, 0}, {1, 1, 1}};  // local centre and size of the box
  bool skinned = false;              // a SkinnedMeshRenderer instead of MeshFilter + MeshRenderer
  std::shared_ptr<const Mesh> mesh;  // the box, shared by every instance
  // One per slot, shared by every instance until a renderer asks for its own.
  std::vector<std::shared_ptr<Material>> materials;
};

struct TemplateCollider {
  Bounds box{{0, 0, 0}, {1, 1, 1}};
  bool isTrigger = false;
};

struct TemplateNode {
  std::string name = "Node";
  std::string tag = "Untagged";
  bool active = true;
  Vector3 position{};
  Vector3 rotation{};  // local Euler degrees
  Vector3 scale{1, 1, 1};
  std::optional<TemplateMesh> mesh;
  std::optional<TemplateCollider> collider;
  std::shared_ptr<const AnimatorController> animator;  // null: no animator
  std::vector<TemplateNode> children;
};

struct ObjectTemplate {
  std::string name;  // the file stem
  TemplateNode root;

  // Nodes nest no deeper than this: a deeper file is refused rather than
  // read with unbounded recursion.
  static constexpr int kMaxDepth = 64;
};

void ReadAsset(AssetReader& reader, ObjectTemplate& asset);

}  // namespace engine
