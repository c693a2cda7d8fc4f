/*
 * Reads a template's JSON into a tree of nodes, building meshes, materials and animator
 * controllers on the way so instances can share them. ReadAsset sets the default names and passes
 * the root to ReadNode, which reads each part in a callback and calls itself for the children.
 * Variables hold their defaults before they are read, so a field left out keeps its default.
 * Errors go to the reader's Fail and reading may carry on after one, so a failed read can leave a
 * partly filled asset.
 */
#include "engine/templates/object_template.h"

#include <utility>

#include "engine/render/builtin_meshes.h"
#include "engine/render/image_asset.h"
#include "engine/render/shader.h"

namespace engine {
namespace {

// The box's centre and size; a negative size would turn the box inside out.
void ReadBox(AssetReader& reader, Bounds& box) {
  reader.Object("box", [&box](AssetReader& r) {
    Vector3 center = box.center;
    Vector3 size = box.size();
    r.Vector3("center", center);
    // Zero passes, so a flat box is allowed: [40, 0, 60] is accepted and [40, -1, 60] refused.
    if (r.Vector3("size", size) && (size.x < 0 || size.y < 0 || size.z < 0))
      r.Fail("size", "expected sizes of 0 or more");
    box = Bounds(center, size);
  });
}

// The built-in cube stretched and moved onto the box: its normals stay those
// of the box's faces.
std::shared_ptr<const Mesh> BoxMesh(const Bounds& box, const std::string& name) {
  // Works on a copy, because the built-in cube itself must keep its vertices.
  auto mesh = std::make_shared<Mesh>(*BuiltinMeshes::Get(PrimitiveType::Cube));
  std::vector<Vector3> vertices = mesh->vertices();
  const Vector3 size = box.size();
  // With size (40, 20, 60) and centre (0, 10, 0), a corner at (0.5, 0.5, 0.5) lands on (20, 20,
  // 30).
  for (Vector3& v : vertices) v = Vector3{v.x * size.x, v.y * size.y, v.z * size.z} + box.center;
  mesh->SetVertices(std::move(vertices));  // as many as before: triangles, normals and uvs stay
  mesh->RecalculateBounds();
  mesh->name = name;
  return mesh;
}

// Returns null once it has reported a failure; the caller stores that null, so the material list
// can hold empty entries after a failed read.
std::shared_ptr<Material> ReadMaterial(AssetReader& r) {
  std::string shaderName = "Standard";
  r.String("shader", shaderName);
  auto shader = Shader::Find(shaderName);
  if (!shader) {
    r.Fail("shader", "no built-in shader \"" + shaderName + "\"");
    return nullptr;
  }
  auto material = std::make_shared<Material>(shader);
  r.String("name", material->name);
  r.Color("color", material->color);
  std::vector<std::pair<std::string, std::shared_ptr<const ImageAsset>>> textures;
  r.ReferenceMap("textures", textures);
  for (const auto& [slot, image] : textures) {
    if (!shader->HasTextureSlot(slot)) {
      std::string what = "shader \"";
      what += shaderName;
      what += "\" has no texture slot \"";
      what += slot;
      what += '"';
      r.Fail("textures." + slot, what);
      return nullptr;
    }
    if (image) material->SetTexture(slot, image->texture);
  }
  return material;
}

void ReadMesh(AssetReader& r, TemplateMesh& mesh, const std::string& meshName) {
  ReadBox(r, mesh.box);
  r.Bool("skinned", mesh.skinned);
  // Leaving the field out gives one default material, while an empty list is refused, so a mesh
  // read without errors has at least one. The ok() test keeps an earlier failure from being
  // followed by a second one about the count.
  if (r.Has("materials")) {
    r.Objects("materials", [&mesh](AssetReader& m, std::size_t) { mesh.materials.push_back(ReadMaterial(m)); });
    if (r.ok() && mesh.materials.empty()) r.Fail("materials", "expected one or more materials");
  } else {
    mesh.materials.push_back(std::make_shared<Material>());
  }
  mesh.mesh = BoxMesh(mesh.box, meshName);
}

// A missing type means Bool. The match is exact, so "Bool" is refused, and the value returned
// after that failure is only a filler.
AnimatorParameterType ParameterType(AssetReader& r) {
  std::string type = "bool";
  r.String("type", type);
  for (const auto& [text, value] :
       {std::pair{"bool", AnimatorParameterType::Bool}, std::pair{"int", AnimatorParameterType::Int},
        std::pair{"float", AnimatorParameterType::Float}, std::pair{"trigger", AnimatorParameterType::Trigger}})
    if (type == text) return value;
  r.Fail("type", "expected \"bool\", \"int\", \"float\" or \"trigger\"");
  return AnimatorParameterType::Bool;
}

std::shared_ptr<const AnimatorController> ReadAnimator(AssetReader& r, const std::string& name) {
  auto controller = std::make_shared<AnimatorController>();
  controller->name = name;
  r.Objects("parameters", [&controller](AssetReader& p, std::size_t i) {
    AnimatorParameter parameter;
    p.String("name", parameter.name);
    if (parameter.name.empty()) p.Fail("name", "a parameter needs a name");
    parameter.type = ParameterType(p);
    // Looks up entries 0 to i - 1, so each callback must add its parameter even after a failure.
    for (std::size_t j = 0; j < i; ++j)
      if (controller->parameters[j].name == parameter.name)
        p.Fail("name", "\"" + parameter.name + "\" is declared twice");
    controller->parameters.push_back(std::move(parameter));
  });
  return controller;
}

// The root is depth 1, so a node at depth 64 is still read and one at 65 fails before any of its
// fields are.
void ReadNode(AssetReader& r, TemplateNode& node, const std::string& templateName, int depth) {
  if (depth > ObjectTemplate::kMaxDepth) {
    r.Fail("", "nodes nest deeper than " + std::to_string(ObjectTemplate::kMaxDepth) + " levels");
    return;
  }
  r.String("name", node.name);
  r.String("tag", node.tag);
  r.Bool("active", node.active);
  r.Vector3("position", node.position);
  r.Vector3("rotation", node.rotation);
  r.Vector3("scale", node.scale);
  // Needs the name read above: template "church" and node "Catedral" give "church/Catedral".
  // Parent nodes are left out, so nodes with equal names share a part name.
  const std::string partName = templateName + "/" + node.name;
  r.Object("mesh", [&](AssetReader& m) { ReadMesh(m, node.mesh.emplace(), partName); });
  r.Object("collider", [&node](AssetReader& c) {
    TemplateCollider& collider = node.collider.emplace();
    ReadBox(c, collider.box);
    c.Bool("isTrigger", collider.isTrigger);
  });
  r.Object("animator", [&](AssetReader& a) { node.animator = ReadAnimator(a, partName); });
  // The reference from emplace_back stays valid during the recursion, which adds only to the
  // child's own list, not to this one.
  r.Objects("children",
            [&](AssetReader& c, std::size_t) { ReadNode(c, node.children.emplace_back(), templateName, depth + 1); });
}

}  // namespace

void ReadAsset(AssetReader& reader, ObjectTemplate& asset) {
  asset.name = reader.name();
  // A fallback that a "name" in the root node replaces; asset.name keeps the reader's name
  // regardless.
  asset.root.name = reader.name();
  ReadNode(reader, asset.root, asset.name, 1);
}

}  // namespace engine
