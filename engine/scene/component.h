#pragma once
// Behaviour attached to a GameObject, driven by the engine's frame.
//
// Lifecycle: Awake and OnEnable run when the component is added to an active
// object (or, for objects built by a scene builder, when the scene finishes
// loading, so the builder can set fields first); Start runs in the start phase
// before the first Update; OnDisable and OnDestroy run at destruction (end of
// frame for Destroy). Update and LateUpdate run while the component is enabled
// and its object active, ordered by executionOrder() (lower first, default 0)
// and then by creation.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace engine {

class GameObject;
class Transform;
class Engine;

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyRequested_; }
  std::uint64_t creationIndex() const { return creationIndex_; }

  // Update order; lower runs first.
  virtual int executionOrder() const { return 0; }

  // The design name a component answers to when other code looks for it by
  // name (a service that must leave one kind of control alone without
  // depending on its module); empty by default.
  virtual std::string_view reportedTypeName() const { return {}; }

  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle) { handle.Stop(); }
  void StopAllRoutines();

  const LifeToken& lifeToken() const { return life_; }

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Engine;

  GameObject* gameObject_ = nullptr;
  LifeToken life_;
  std::uint64_t creationIndex_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool destroyRequested_ = false;
  bool queuedForStart_ = false;
};

}  // namespace engine
