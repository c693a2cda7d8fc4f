/*
 * Simulates a body's pose apart from the one its transform shows. BeginPhase puts the simulated
 * pose back on the transform, FixedStep advances it once per due step, and Show writes the pose to
 * display. The shown pose is remembered so that the next BeginPhase can tell a move made by other
 * code from the body's own writes.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/physics/fixed_update_listener.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

// Every enabled listener on the object acts; indexed and re-checked, as a
// listener may add components or destroy the object.
void TellFixedUpdate(GameObject& object) {
  const Ref<GameObject> alive(&object);
  for (std::size_t i = 0; alive.get() && i < object.components().size(); ++i) {
    Component* c = object.components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    if (auto* listener = dynamic_cast<FixedUpdateListener*>(c)) listener->FixedUpdate();
  }
}

Vector3 FreeAxes(Vector3 w, RigidbodyConstraints c) {
  return {Has(c, RigidbodyConstraints::FreezeRotationX) ? 0 : w.x,
          Has(c, RigidbodyConstraints::FreezeRotationY) ? 0 : w.y,
          Has(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : w.z};
}

}  // namespace

void Rigidbody::OnEnable() {
  TakeTransformPose();
  PhysicsWorld::For(gameObject().engine()).Add(*this);
}

void Rigidbody::OnDisable() {
  if (auto* world = gameObject().engine().FindModuleState<PhysicsWorld>()) world->Remove(*this);
}

void Rigidbody::SetRotation(Quaternion rotation) {
  rotation_ = rotation.normalized();
  transform().SetRotation(rotation_);
  // Recorded as shown, or BeginPhase would take this turn for a teleport and adopt the displayed,
  // perhaps interpolated, position as the simulated one.
  shownRotation_ = transform().rotation();
}

void Rigidbody::TakeTransformPose() {
  // The previous pose is set too, so interpolation does not draw a slide from the old place to the
  // new one.
  position_ = previousPosition_ = shownPosition_ = transform().position();
  rotation_ = previousRotation_ = shownRotation_ = transform().rotation();
}

void Rigidbody::BeginPhase() {
  // A pose other than the one shown last was set by code: the body goes there.
  const Transform& t = transform();
  if (t.position() != shownPosition_ || !(t.rotation() == shownRotation_)) {
    TakeTransformPose();
    return;
  }
  // Steps and trigger checks read the transform, so it must hold the simulated pose, not the
  // interpolated one.
  transform().SetPositionAndRotation(position_, rotation_);
}

void Rigidbody::Integrate(float dt) {
  // Velocity changes before the move uses it: from rest, a 0.02 s step gives -0.1962 units per
  // second and moves the body 0.003924 down.
  if (useGravity) velocity += kGravity * dt;
  const Vector3 w = FreeAxes(angularVelocity, constraints);
  // Spin on frozen axes is dropped for good, so unfreezing does not bring it back.
  angularVelocity = w;
  const float radians = w.magnitude() * dt;
  if (radians > 0) {
    rotation_ = (Quaternion::AngleAxis(radians * kRad2Deg, w) * rotation_).normalized();
    transform().SetRotation(rotation_);
  }
}

void Rigidbody::FixedStep(float dt) {
  previousPosition_ = position_;
  previousRotation_ = rotation_;
  TellFixedUpdate(gameObject());
  if (!isActiveAndEnabled()) return;
  Integrate(dt);
  const BodySweep::Outcome moved = sweep_.Move(gameObject(), position_, velocity * dt, velocity);
  position_ = moved.position;
  grounded_ = moved.grounded;
}

void Rigidbody::Show(float between) {
  Transform& t = transform();
  if (interpolation == RigidbodyInterpolation::Interpolate)
    t.SetPositionAndRotation(Vector3::Lerp(previousPosition_, position_, between),
                             Quaternion::Slerp(previousRotation_, rotation_, between));
  else
    t.SetPositionAndRotation(position_, rotation_);
  // Read back from the transform because BeginPhase compares exactly; any rounding in between
  // would pass for a teleport.
  shownPosition_ = t.position();
  shownRotation_ = t.rotation();
}

}  // namespace engine
