#pragma once
// What a component implements, beside Component, to act in the fixed steps of
// the physics phase (physics_world.h). Every enabled listener on a rigid
// body's object hears FixedUpdate once per step, before that step moves the
// body, so velocities set there take effect in the same step.

namespace engine {

class FixedUpdateListener {
 public:
  virtual ~FixedUpdateListener() = default;
  virtual void FixedUpdate() = 0;
};

}  // namespace engine
