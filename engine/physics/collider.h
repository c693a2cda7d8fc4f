#pragma once
// Base of the shapes ray casts and overlap queries see. A collider takes part
// while it is enabled and its object active; its layer is the object's layer.
// Rays that start inside a collider do not hit it. While it takes part it
// also counts in its engine's trigger contacts (trigger_listener.h), so a
// shape that overrides OnEnable or OnDisable calls these first.

#include "engine/base/bounds.h"
#include "engine/base/ray.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/component.h"

namespace engine {

class Collider : public Component {
 public:
  bool isTrigger = false;  // taps and sensors; queries may skip triggers

  int layer() const;
  // World-space box around the shape.
  virtual Bounds bounds() const = 0;
  // The entry point of the ray within maxDistance; false on a miss.
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) = 0;
  // The point of the shape nearest to `world`; `world` itself when inside.
  virtual Vector3 ClosestPoint(Vector3 world) const = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
