#pragma once
// A character walked about with the keyboard (W, A, S, D or the arrows) on a
// desktop, for trying scenes out: it drives the rigid body on its object
// (adding one when there is none) along the ground and turns to face where it
// goes. It holds still while a dialogue runs. Nothing in the game's scene
// path creates it.
//
// Input is read every frame; moving and turning happen in the physics
// world's fixed steps, on the body's velocity (the vertical part is left to
// gravity, so a fall goes on whatever the keys say).

#include "engine/base/math.h"
#include "engine/physics/fixed_update_listener.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"

namespace kemu {

class KeMuPlayerController final : public engine::Component, public engine::FixedUpdateListener {
 public:
  // Movimiento
  float moveSpeed = 5.0f;  // units per second
  bool faceMovementDirection = true;
  float rotationSpeed = 10.0f;  // fraction of the remaining turn per second

  engine::Rigidbody* body() const { return _rb; }
  // The wanted direction on the ground plane: unit length or zero.
  engine::Vector3 moveInput() const { return _moveInput; }

  void FixedUpdate() override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Rigidbody* _rb = nullptr;  // on this object, so it lives as long as this component
  engine::Vector3 _moveInput{};
};

}  // namespace kemu
