/*
 * Walks a rigid body with the keyboard. Update turns the keys into a direction in _moveInput, and
 * FixedUpdate applies the latest direction as velocity and rotation. Awake must have set _rb
 * before the first fixed step, which uses it unchecked.
 */
#include "game/core/ke_mu_player_controller.h"

#include <cmath>

#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "game/dialogue/dialogue_manager.h"

namespace kemu {
namespace {

using engine::Input;
using engine::Key;

float Axis(const Input& in, Key plus, Key plusArrow, Key minus, Key minusArrow) {
  // Opposite keys held together cancel out to 0.
  const float p = in.GetKey(plus) || in.GetKey(plusArrow) ? 1.0f : 0.0f;
  const float m = in.GetKey(minus) || in.GetKey(minusArrow) ? 1.0f : 0.0f;
  return p - m;
}

}  // namespace

void KeMuPlayerController::Awake() {
  _rb = gameObject().GetComponent<engine::Rigidbody>();
  if (!_rb) _rb = gameObject().AddComponent<engine::Rigidbody>();
  // This component turns the object itself; nothing else may spin it.
  _rb->constraints = engine::RigidbodyConstraints::FreezeRotation;
  _rb->interpolation = engine::RigidbodyInterpolation::Interpolate;
}

void KeMuPlayerController::Update() {
  const Input& in = Input::Current();
  const DialogueManager* dialogue = DialogueManager::Instance();
  if ((dialogue && dialogue->IsDialogueActive()) || !in.keyboardPresent) {
    // Cleared, not just left alone, or the fixed steps would go on walking in the last direction.
    _moveInput = {};
    return;
  }
  const float x = Axis(in, Key::D, Key::RightArrow, Key::A, Key::LeftArrow);
  const float z = Axis(in, Key::W, Key::UpArrow, Key::S, Key::DownArrow);
  // With D and W held, x and z are 1 and the length is about 1.414, so each part becomes about
  // 0.707.
  const float length = std::sqrt(x * x + z * z);
  // Divided by the length, so a diagonal is no faster than a straight line.
  _moveInput = length > 0.00001f ? engine::Vector3{x / length, 0, z / length} : engine::Vector3{};
}

void KeMuPlayerController::FixedUpdate() {
  const float fall = _rb->velocity.y;
  // The direction has length 0 or 1, so this catches standing still and keeps a zero vector from
  // LookRotation.
  if (_moveInput.sqrMagnitude() < 0.01f) {
    _rb->velocity = {0, fall, 0};
    return;
  }
  _rb->velocity = {moveSpeed * _moveInput.x, fall, moveSpeed * _moveInput.z};
  if (!faceMovementDirection) return;
  const auto step = static_cast<float>(engine::PhysicsWorld::kFixedDeltaTime);
  const engine::Quaternion facing = engine::Quaternion::LookRotation(_moveInput, engine::Vector3::up());
  // Turns by a share of the remaining angle: a 0.02 s step at speed 10 would cover a fifth of it.
  _rb->SetRotation(engine::Quaternion::Slerp(_rb->rotation(), facing, rotationSpeed * step));
}

}  // namespace kemu
