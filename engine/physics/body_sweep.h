#pragma once
// How a rigid body moves through the solid colliders: its own solid shapes
// (the colliders on its object) travel along the motion until the first
// contact with a solid collider of another object, found by samples closer
// than the shapes are thin and then by halving between the last free sample
// and the first overlapping one, against the exact overlap test; the motion and the
// velocity lose their part into that surface (its normal points from the
// surface's closest point to the shape's centre) and the rest slides on, a
// few times per step. A surface the body already touches at the start only
// stops motion into it, so a body resting on the ground walks off freely.
//
// Turning is not swept. The buffers keep their size, so a body whose
// surroundings do not grow allocates nothing.

#include <vector>

#include "engine/base/bounds.h"
#include "engine/base/math.h"

namespace engine {

class Collider;
class GameObject;

class BodySweep {
 public:
  struct Outcome {
    Vector3 position;
    bool grounded = false;  // stopped by a surface facing up
  };

  // Moves `body` (its transform ends at the outcome's position) from
  // `from` by `motion`; `velocity` loses what pushes into the surfaces met.
  Outcome Move(GameObject& body, Vector3 from, Vector3 motion, Vector3& velocity);

 private:
  struct Span {
    float clear;  // fraction of the motion known free
    float hit;    // the first fraction found overlapping; < 0 when none
  };
  void Gather(GameObject& body, Vector3 from, Vector3 motion);
  Span FirstOverlap(Vector3 from, Vector3 motion);
  Collider* Overlapping(Vector3 at, bool skipBlockers);
  Vector3 NormalOf(const Collider& surface, Vector3 motion) const;
  void FindBlockers(Vector3 at);
  Bounds ShapesBounds() const;  // around the body's solid shapes where they are now

  GameObject* body_ = nullptr;
  std::vector<Collider*> shapes_;     // the body's solid colliders
  std::vector<Collider*> obstacles_;  // solid colliders near the path
  std::vector<Collider*> blockers_;   // obstacles touched where this slide starts
};

}  // namespace engine
