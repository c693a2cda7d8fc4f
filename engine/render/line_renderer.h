#pragma once
// A ribbon through a list of points, kept as data. Width along the line is
// widthCurve(t) * widthMultiplier for t from 0 (first point) to 1 (last);
// colour is colorGradient(t). With useWorldSpace the points are world
// positions, otherwise they are in the object's own space.

#include <span>
#include <vector>

#include "engine/anim/animation_curve.h"
#include "engine/render/gradient.h"
#include "engine/render/renderer.h"

namespace engine {

enum class LineTextureMode { Stretch, Tile, DistributePerSegment, RepeatPerSegment };
// View: the ribbon turns to face the camera; TransformZ: it faces along its
// object's z axis (lies flat when that axis points up).
enum class LineAlignment { View, TransformZ };

class LineRenderer : public Renderer {
 public:
  bool useWorldSpace = true;
  bool loop = false;          // joins the last point back to the first
  int numCornerVertices = 0;  // extra vertices rounding each corner
  int numCapVertices = 0;     // extra vertices rounding each end
  LineTextureMode textureMode = LineTextureMode::Stretch;
  LineAlignment alignment = LineAlignment::View;
  AnimationCurve widthCurve = AnimationCurve::Constant(0, 1, 1);
  float widthMultiplier = 1.0f;  // world units
  Gradient colorGradient;        // white by default

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows with points at the origin or drops points from the end.
  void SetPositionCount(int count);
  // Index out of range: logged and ignored / the origin.
  void SetPosition(int index, Vector3 p);
  Vector3 GetPosition(int index) const;
  void SetPositions(std::vector<Vector3> points) { positions_ = std::move(points); }
  // The same by copy into the storage the line already has: no allocation
  // when the line held as many points before.
  void AssignPositions(std::span<const Vector3> points) { positions_.assign(points.begin(), points.end()); }
  const std::vector<Vector3>& positions() const { return positions_; }

  float WidthAt(float t) const { return widthCurve.Evaluate(t) * widthMultiplier; }
  float startWidth() const { return WidthAt(0); }
  float endWidth() const { return WidthAt(1); }
  // Shape the curve so the end reads `width` with the current multiplier (a
  // zero multiplier is first set to 1, or no width could be reached).
  void SetStartWidth(float width);
  void SetEndWidth(float width);
  Color startColor() const { return colorGradient.Evaluate(0); }
  Color endColor() const { return colorGradient.Evaluate(1); }
  void SetColors(Color start, Color end) { colorGradient = Gradient::TwoColors(start, end); }

  // World box around the points, widened by half the widest width.
  Bounds bounds() const override;

 protected:
  Bounds ComputeLocalBounds() const override;

 private:
  void SetEndWidthKey(bool start, float width);
  Bounds PointBounds(bool world) const;
  std::vector<Vector3> positions_;
};

}  // namespace engine
