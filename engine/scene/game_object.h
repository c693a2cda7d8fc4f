/*
 * Owns components in the order they were attached and answers typed lookups over them with
 * dynamic_cast, so asking for a base class also finds derived components. Lookups through the
 * hierarchy follow the transform's links and repeat the single-object search on each object they
 * reach. Components marked for destruction stay in the list for a while, but the typed lookups
 * skip them.
 */
#pragma once
// A scene object: a name, a tag, a transform and a list of components.
// Ids are 64-bit and never reused within the process.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"

namespace engine {

class Engine;
class Scene;

using ObjectId = std::uint64_t;

class GameObject {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  ObjectId id() const { return id_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return *engine_; }
  Scene* scene() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool value);
  // True from the moment destruction is requested, while the object itself may still exist.
  bool isDestroyed() const { return destroyRequested_; }

  // Adds a component built from `args`. On an active object its Awake and
  // OnEnable run before this returns (unless a scene builder is running).
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    // T's constructor has already finished here, and Attach sets gameObject_ only now, so that
    // constructor can't rely on its owner.
    Attach(std::move(c));
    return raw;
  }

  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroyRequested_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }

  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->destroyRequested_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }

  // The search starts with this object itself and does not look at active flags.
  template <typename T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }

  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    // Checked again on each level, so an inactive child hides its whole subtree while its siblings
    // are still searched.
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* c = GetComponent<T>()) return c;
    // Depth first: one child's entire subtree is searched before the next child.
    for (Transform* child : transform_.children())
      if (auto* c = child->gameObject().GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
  }

  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }

  // Unlike the typed lookups, this list includes components already marked for destruction.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  const LifeToken& lifeToken() const { return life_; }

 private:
  friend class Engine;
  friend class SceneManager;
  friend class Transform;
  friend class Component;

  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* c : GetComponents<T>()) out.push_back(c);
    // Every level appends to the same vector, so parents come before their children.
    for (Transform* child : transform_.children()) child->gameObject().CollectInChildren<T>(out, includeInactive);
  }

  void Attach(std::unique_ptr<Component> c);
  void OnParentChanged();
  void PropagateActivation(bool wasActive);

  Engine* engine_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool destroyRequested_ = false;
  int sceneHandle_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  // Weak references read empty once this token dies, so a lasting shared copy of it would make
  // them report a destroyed object as alive. Members are destroyed in reverse order, so as the
  // last one it expires before the components' destructors run.
  LifeToken life_;
};

}  // namespace engine
