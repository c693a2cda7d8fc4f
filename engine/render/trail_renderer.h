#pragma once
// A ribbon left behind a moving object: each frame in which the object has
// moved at least minVertexDistance from the last point adds its world
// position (checked after the frame's updates); a point falls off the end
// once it has lived `time` seconds (game time).
// Kept as data; its bounds cover the points (half the width around them),
// or are an empty box at the object's position while it has none.
// The dialogue camera's and the guide's searches never count it as a body.

#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class TrailRenderer : public Renderer {
 public:
  float time = 5;                  // seconds a point lives
  float minVertexDistance = 0.1f;  // world units between recorded points
  float widthMultiplier = 1;       // world units
  bool emitting = true;            // off: no new points, old ones still age

  int positionCount() const;
  Vector3 GetPosition(int index) const;  // oldest first; out of range: the origin
  void Clear();
  Bounds bounds() const override;

 protected:
  void LateUpdate() override;

 private:
  struct Point {
    Vector3 position;
    double born = 0;
  };
  std::vector<Point> points_;
};

}  // namespace engine
