/*
 * Implements the parts of an object that depend on its surroundings. Being active in the hierarchy
 * is computed by walking up the transform's parents, so a change is found by comparing the result
 * before and after the flag is written. The scene is stored as a handle and looked up on each
 * call.
 */
#include "engine/scene/game_object.h"

#include <atomic>

#include "engine/scene/engine.h"

namespace engine {
namespace {

// Process-wide so that ids are never reused, not even across engines.
std::atomic<ObjectId> g_lastObjectId{0};

}  // namespace

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine),
      id_(++g_lastObjectId),
      name_(std::move(name)),
      transform_(*this),
      life_(std::make_shared<const int>(0)) {}

GameObject::~GameObject() = default;

Scene* GameObject::scene() const { return engine_->scenes().GetSceneByHandle(sceneHandle_); }

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  // Read before the flag changes: under an inactive parent both readings are false and the engine
  // is not notified.
  const bool wasActive = activeInHierarchy();
  activeSelf_ = value;
  PropagateActivation(wasActive);
}

void GameObject::PropagateActivation(bool wasActive) {
  const bool nowActive = activeInHierarchy();
  if (wasActive != nowActive) engine_->OnActivationChanged(this, nowActive);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  // Owner and index are set first, so the engine is handed a component that already has both.
  c->gameObject_ = this;
  c->creationIndex_ = engine_->NextCreationIndex();
  Component* raw = c.get();
  components_.push_back(std::move(c));
  engine_->OnComponentAttached(raw);
}

void GameObject::OnParentChanged() {
  // Children live in their root's scene.
  Transform* parent = transform_.parent();
  // An object that loses its parent keeps its scene handle.
  if (!parent) return;
  const int handle = parent->gameObject().sceneHandle_;
  std::vector<Transform*> stack{&transform_};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject().sceneHandle_ = handle;
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

}  // namespace engine
