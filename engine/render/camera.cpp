/*
 * Derives a camera's matrices from its transform and public fields, and converts points between
 * world, viewport and screen space. Nothing is cached, so a changed field, pose or screen size
 * counts from the next call. Conversions between world and screen pass through viewport space, and
 * HalfExtentAt serves both directions, which keeps them inverse to each other.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/device/device_info.h"
#include "engine/scene/engine.h"

namespace engine {

Camera* Camera::main() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  // Walked in place: the scene asks for it several times a frame.
  for (const auto& o : e->objects()) {
    // A tagged object without a usable camera does not end the search; later objects are still
    // tried.
    if (o->isDestroyed() || o->tag() != "MainCamera" || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components())
      if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && !cam->isDestroyed() && cam->isActiveAndEnabled())
        return cam;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  if (Engine* e = Engine::CurrentOrNull())
    for (Camera* c : e->FindObjectsOfType<Camera>())
      if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

Rect Camera::pixelRect() const {
  const Vector2 screen = Device::Get().screenSize();
  // The edges are clamped, not the size, so a rect partly off screen loses only that part: x =
  // -0.25 with width 1 covers 0 to 0.75. A negative width or height ends up as 0.
  const float x0 = Clamp01(rect.x), y0 = Clamp01(rect.y);
  const float x1 = Clamp01(rect.x + rect.width), y1 = Clamp01(rect.y + rect.height);
  return {x0 * screen.x, y0 * screen.y, std::max(0.0f, x1 - x0) * screen.x, std::max(0.0f, y1 - y0) * screen.y};
}

float Camera::aspect() const {
  const Rect r = pixelRect();
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
  // Unit scale keeps depths in camera space in world units, as the clip planes and HalfExtentAt
  // expect.
  return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one());
}

Matrix4x4 Camera::worldToCameraMatrix() const { return cameraToWorldMatrix().inverse(); }

Matrix4x4 Camera::projectionMatrix() const {
  if (!orthographic) return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
  const float h = orthographicSize, w = orthographicSize * aspect();
  return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
}

Vector2 Camera::HalfExtentAt(float depth) const {
  // In perspective the extent grows with depth: 60 degrees at depth 10 gives 10 * tan(30) = 5.77.
  // A negative depth gives negative extents, so points behind the camera come out mirrored.
  const float h = orthographic ? orthographicSize : depth * std::tan(fieldOfView * kDeg2Rad * 0.5f);
  return {h * aspect(), h};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector3 c = worldToCameraMatrix().MultiplyPoint3x4(world);
  Vector2 half = HalfExtentAt(c.z);
  // A point in the camera's own plane has no perspective image; keep it finite.
  if (std::fabs(half.y) < 1e-12f) half = HalfExtentAt(c.z < 0 ? -1e-6f : 1e-6f);
  // With an orthographic size of 5 and aspect 2, a point 5 to the right gives 0.5 + 0.5 * 5 / 10 =
  // 0.75.
  return {0.5f + 0.5f * c.x / half.x, 0.5f + 0.5f * c.y / half.y, c.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  // In perspective a z of 0 makes both extents 0, so every viewport point lands on the camera's
  // position; callers must supply the depth they want.
  const Vector2 half = HalfExtentAt(v.z);
  const Vector3 c{(v.x * 2.0f - 1.0f) * half.x, (v.y * 2.0f - 1.0f) * half.y, v.z};
  return cameraToWorldMatrix().MultiplyPoint3x4(c);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  const Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  const Rect r = pixelRect();
  // An empty rect yields 0 instead of dividing by zero.
  return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 v) const {
  // Orthographic rays are parallel: the point moves the origin, not the direction.
  if (orthographic) return Ray(ViewportToWorldPoint({v.x, v.y, nearClipPlane}), transform().forward());
  // The point one unit in front is 1 deep, so eye + along * near lies on the near plane.
  const Vector3 eye = transform().position();
  const Vector3 along = ViewportToWorldPoint({v.x, v.y, 1.0f}) - eye;
  return Ray(eye + along * nearClipPlane, along);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
