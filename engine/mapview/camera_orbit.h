#pragma once
// The camera orbit: places a camera on a sphere around the map's centre
// (the map object's origin) by tilt, yaw and distance, every LateUpdate
// while enabled, or at once through UpdateCameraPosition.
//
// Tilt 0 looks straight ahead, 90 straight down; yaw turns clockwise seen
// from above. Locks only stop user input from changing an angle.

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"

namespace engine {

class CameraOrbit : public Component {
 public:
  float tilt = 45;        // degrees, 0..90; default 45
  float distance = 140;   // world units from the centre; default 140
  float yaw = 0;          // degrees; default 0
  bool lockTilt = false;  // user input may not change the tilt; default false
  bool lockYaw = false;   // user input may not change the yaw; default false
  // Follow the terrain's height at the centre. The map is flat here, so the
  // height is the map object's own.
  bool adjustToElevation = true;

  // The camera it moves; by default the object tagged "MainCamera".
  void SetCamera(GameObject* camera) { camera_.Reset(camera); }
  GameObject* camera() const;

  // Recomputes the camera's position and rotation now.
  void UpdateCameraPosition();

 protected:
  void LateUpdate() override { UpdateCameraPosition(); }

 private:
  mutable Ref<GameObject> camera_;
};

}  // namespace engine
