#pragma once
// The physics phase of one engine. Game time is cut into fixed steps of
// kFixedDeltaTime; in each frame's physics phase (after Update and the
// routines, before LateUpdate) the steps that came due since the last frame
// run, none or several. Each step lets the bodies' fixed-update listeners act,
// then moves every enabled rigid body, swept against the solid colliders.
// After the steps the trigger contacts are checked once, on the bodies'
// simulated poses; last, interpolating bodies show the pose between their two
// latest steps that the leftover time points at.
//
// A frame without bodies only checks the trigger contacts, as before bodies
// existed.

#include <cstdint>
#include <vector>

#include "engine/scene/engine.h"

namespace engine {

class Rigidbody;
class TriggerContacts;

class PhysicsWorld final : public EngineModuleState {
 public:
  static constexpr double kFixedDeltaTime = 0.02;  // seconds of game time per step

  explicit PhysicsWorld(Engine& engine);

  // The engine's world, made (and hooked into its physics phase) on first use.
  static PhysicsWorld& For(Engine& engine) { return engine.ModuleState<PhysicsWorld>(); }

  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  // The contacts the phase checks after the steps (set once by TriggerContacts).
  void SetTriggerContacts(TriggerContacts* contacts) { contacts_ = contacts; }

  // Steps run since the world was made (its clock counts from the game time then).
  std::int64_t stepCount() const { return stepCount_; }
  std::size_t bodyCount() const;

  void RunPhase();

 private:
  template <typename F>
  void ForEachBody(F&& f);

  const Engine& engine_;
  TriggerContacts* contacts_ = nullptr;
  std::vector<Rigidbody*> bodies_;  // enabled, in the order they were enabled; null while a walk runs
  std::int64_t firstStep_ = 0;      // steps already due when the world was made
  std::int64_t stepCount_ = 0;
  int walks_ = 0;
};

}  // namespace engine
