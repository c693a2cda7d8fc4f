/*
 * Places the held camera, or the main one looked up when none is held, around this object's
 * position.
 */
#include "engine/mapview/camera_orbit.h"

#include <algorithm>

#include "engine/scene/engine.h"
#include "engine/scene/transform.h"

namespace engine {

GameObject* CameraOrbit::camera() const {
  if (!camera_) {
    if (auto* e = Engine::CurrentOrNull()) camera_.Reset(e->FindWithTag("MainCamera"));
  }
  return camera_.get();
}

void CameraOrbit::UpdateCameraPosition() {
  GameObject* cam = camera();
  if (!cam) return;
  const float t = std::clamp(tilt, 0.0f, 90.0f);
  const Quaternion rotation = Quaternion::Euler(t, yaw, 0);
  const Vector3 target = transform().position();
  // Stepping back from the target along the view direction keeps it centred; a negative distance
  // counts as 0.
  cam->transform().SetPositionAndRotation(target - rotation * Vector3::forward() * std::max(0.0f, distance), rotation);
}

}  // namespace engine
