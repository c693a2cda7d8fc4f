/*
 * Walks a template's node tree and makes one scene object for each node, parents before children.
 * Both Instantiate overloads end in Build, which sets up the object, adds the components its node
 * asks for and then recurses. The template is only read, so it can be instantiated again.
 */
#include "engine/templates/template_instantiator.h"

#include "engine/anim/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {
namespace {

void AddMesh(GameObject& object, const TemplateMesh& mesh) {
  Renderer* renderer = nullptr;
  if (mesh.skinned) {
    auto* skinned = object.AddComponent<SkinnedMeshRenderer>();
    skinned->sharedMesh = mesh.mesh;
    renderer = skinned;
  } else {
    object.AddComponent<MeshFilter>()->sharedMesh = mesh.mesh;
    renderer = object.AddComponent<MeshRenderer>();
  }
  // Passes the template's own material pointers, so changing one of these materials in place shows
  // in every instance that still shares it.
  renderer->SetSharedMaterials(mesh.materials);
}

void AddCollider(GameObject& object, const TemplateCollider& collider) {
  auto* box = object.AddComponent<BoxCollider>();
  box->center = collider.box.center;
  box->size = collider.box.size();
  box->isTrigger = collider.isTrigger;
}

GameObject* Build(Engine& engine, const TemplateNode& node, Transform* parent) {
  GameObject* object = engine.CreateObject(node.name, parent);
  object->SetTag(node.tag);
  // Inactive first, so nothing below wakes on an object that starts hidden.
  object->SetActive(node.active);
  Transform& t = object->transform();
  t.SetLocalPosition(node.position);
  t.SetLocalEulerAngles(node.rotation);
  t.SetLocalScale(node.scale);
  if (node.mesh) AddMesh(*object, *node.mesh);
  if (node.collider) AddCollider(*object, *node.collider);
  if (node.animator) object->AddComponent<Animator>()->SetController(node.animator);
  // For templates read from JSON, ObjectTemplate::kMaxDepth bounds this recursion.
  for (const TemplateNode& child : node.children) Build(engine, child, &t);
  return object;
}

}  // namespace

GameObject* Instantiate(Engine& engine, const ObjectTemplate& source, Transform* parent) {
  return Build(engine, source.root, parent);
}

GameObject* Instantiate(const ObjectTemplate& source, Transform* parent) {
  // The parent's engine comes first, so a child never lands in a different engine from its parent;
  // the current engine is asked for only without a parent.
  return Instantiate(parent != nullptr ? parent->gameObject().engine() : Engine::Current(), source, parent);
}

}  // namespace engine
