#pragma once
// A body the physics world moves (physics_world.h): each fixed step adds
// gravity to its velocity, turns it by its angular velocity on the axes not
// frozen, and moves it by its velocity, swept against the solid colliders
// (body_sweep.h) so it stops at what it meets, slides along it and rests on
// the ground.
//
// The body keeps its own pose, the one the steps simulate. With
// interpolation on, the object shows the pose between the body's two latest
// steps that the frame's leftover time points at, so motion looks smooth
// whatever the frame rate; without it, the latest step's pose. Code that
// moves the object's transform itself moves the body there (a teleport, no
// sweep) from the next physics phase on.

#include <cstdint>

#include "engine/base/math.h"
#include "engine/physics/body_sweep.h"
#include "engine/scene/component.h"

namespace engine {

enum class RigidbodyInterpolation { None, Interpolate };

enum class RigidbodyConstraints : std::uint8_t {
  None = 0,
  FreezeRotationX = 1,
  FreezeRotationY = 2,
  FreezeRotationZ = 4,
  FreezeRotation = 7,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool Has(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) == static_cast<std::uint8_t>(flag);
}

class Rigidbody final : public Component {
 public:
  static constexpr Vector3 kGravity{0, -9.81f, 0};  // units per second squared

  Vector3 velocity{};         // world units per second
  Vector3 angularVelocity{};  // radians per second about the world axes
  bool useGravity = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

  bool freezeRotation() const { return Has(constraints, RigidbodyConstraints::FreezeRotation); }
  void SetFreezeRotation(bool freeze) {
    constraints = freeze ? RigidbodyConstraints::FreezeRotation : RigidbodyConstraints::None;
  }

  // The simulated pose (the transform may show an interpolated one).
  Vector3 position() const { return position_; }
  Quaternion rotation() const { return rotation_; }
  // Turns the body at once (constraints hold back only the simulated turning).
  void SetRotation(Quaternion rotation);
  // Whether the latest step ended against a surface that holds the body up.
  bool grounded() const { return grounded_; }

  // The physics world's calls, in the order of its phase.
  void BeginPhase();
  void FixedStep(float dt);
  void Show(float between);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void TakeTransformPose();
  void Integrate(float dt);

  Vector3 position_{}, previousPosition_{}, shownPosition_{};
  Quaternion rotation_ = Quaternion::identity();
  Quaternion previousRotation_ = Quaternion::identity();
  Quaternion shownRotation_ = Quaternion::identity();
  bool grounded_ = false;
  BodySweep sweep_;
};

}  // namespace engine
