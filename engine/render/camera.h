#pragma once
// A camera's view as data: pose from its transform (scale ignored), a
// vertical field of view or an orthographic half height, clip planes and the
// part of the screen it covers.
//
// Spaces: camera space is the camera's own frame (+x right, +y up, +z
// forward). Viewport points run 0..1 from the bottom left of the camera's
// rect; screen points are pixels from the bottom left of the screen. In both,
// z is the distance along the camera's forward axis (negative behind it).

#include <vector>

#include "engine/base/math.h"
#include "engine/base/matrix.h"
#include "engine/base/ray.h"
#include "engine/scene/component.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;     // vertical, degrees
  float nearClipPlane = 0.3f;    // world units
  float farClipPlane = 1000.0f;  // world units
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height, world units
  Rect rect{0, 0, 1, 1};          // covered part of the screen, as fractions
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};

  // The enabled camera on an active object tagged "MainCamera" (the first
  // created when several are), or nullptr.
  static Camera* main();
  static std::vector<Camera*> allCameras();  // every enabled camera on an active object

  // `rect` in pixels of the current device's screen.
  Rect pixelRect() const;
  float pixelWidth() const { return pixelRect().width; }
  float pixelHeight() const { return pixelRect().height; }
  // Width over height of pixelRect() (1 when its height is 0).
  float aspect() const;

  Matrix4x4 cameraToWorldMatrix() const;
  Matrix4x4 worldToCameraMatrix() const;
  // Camera space to clip space (see Matrix4x4::Perspective / Ortho).
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  // From the near plane through the point (its z is ignored).
  Ray ViewportPointToRay(Vector3 viewport) const;
  Ray ScreenPointToRay(Vector3 screen) const;

 private:
  // Half the view's width and height at distance `depth` in front.
  Vector2 HalfExtentAt(float depth) const;
};

}  // namespace engine
