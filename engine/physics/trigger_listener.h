#pragma once
// What a component implements, beside Component, to hear trigger contacts of
// the colliders on its object. When two colliders on different objects start
// to overlap (touching counts) and at least one of them is a trigger, every
// enabled listener on each object hears OnTriggerEnter with the other
// collider, once; when they stop overlapping, or one of them is disabled,
// deactivated or destroyed, OnTriggerExit, once. A collider that leaves that
// way is the one going: only the other object's listeners hear its exit.
//
// Contacts are checked once a frame, in the physics phase (after Update and
// the routines, before LateUpdate), after the fixed steps due have moved the
// rigid bodies, on the poses set so far. A listener may
// enable, disable or destroy colliders; changes count from the next check.

namespace engine {

class Collider;

class TriggerListener {
 public:
  virtual ~TriggerListener() = default;
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
};

}  // namespace engine
