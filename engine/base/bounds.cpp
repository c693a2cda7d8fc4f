/*
 * Builds, grows and queries an axis-aligned box stored as centre and half extents. Encapsulating
 * and the point and overlap tests work on the low and high corners derived from these, and a
 * changed box goes back through SetMinMax. Ray tests rest on CrossSlabs, which treats the ray as a
 * line unbounded both ways; IntersectRay then keeps only what lies ahead of the origin.
 */
#include "engine/base/bounds.h"

#include <limits>

namespace engine {

Bounds Bounds::FromCenterExtents(Vector3 c, Vector3 halfExtents) {
  Bounds b;
  b.center = c;
  b.extents = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
  return b;
}

Bounds Bounds::FromMinMax(Vector3 min, Vector3 max) {
  Bounds b;
  b.SetMinMax(min, max);
  return b;
}

// Sorts each axis first, so the corners may come in any order: x values of 4 and -2 give centre 1
// and extent 3, not -3.
void Bounds::SetMinMax(Vector3 lo, Vector3 hi) {
  const Vector3 a{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::min(lo.z, hi.z)};
  const Vector3 z{std::max(lo.x, hi.x), std::max(lo.y, hi.y), std::max(lo.z, hi.z)};
  center = (a + z) * 0.5f;
  extents = (z - a) * 0.5f;
}

void Bounds::Encapsulate(Vector3 p) {
  const Vector3 lo = min(), hi = max();
  SetMinMax({std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)},
            {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)});
}

void Bounds::Encapsulate(const Bounds& b) {
  // Two opposite corners are enough, since the box that holds both also holds everything between
  // them.
  Encapsulate(b.min());
  Encapsulate(b.max());
}

void Bounds::Expand(float amount) { Expand(Vector3{amount, amount, amount}); }

void Bounds::Expand(Vector3 amount) {
  extents += amount * 0.5f;
  // A negative amount can shrink an axis to nothing but not invert it: extent 1 with amount -4
  // would be -1 and becomes 0.
  extents = {std::max(extents.x, 0.0f), std::max(extents.y, 0.0f), std::max(extents.z, 0.0f)};
}

std::array<Vector3, 8> Bounds::corners() const {
  std::array<Vector3, 8> out;
  for (int i = 0; i < 8; ++i)
    out[static_cast<std::size_t>(i)] =
        center +
        Vector3{(i & 1) ? extents.x : -extents.x, (i & 2) ? extents.y : -extents.y, (i & 4) ? extents.z : -extents.z};
  return out;
}

bool Bounds::Contains(Vector3 p) const {
  const Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& b) const {
  const Vector3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
  return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z && hi.z >= blo.z;
}

Vector3 Bounds::ClosestPoint(Vector3 p) const {
  const Vector3 lo = min(), hi = max();
  // std::clamp requires lo <= hi, so the extents must not be negative here.
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
}

bool CrossSlabs(const Bounds& box, Vector3 origin, Vector3 dir, SlabCrossing& out) {
  // Slab method: intersect the parameter ranges inside each pair of faces.
  const float o[3] = {origin.x, origin.y, origin.z};
  const float d[3] = {dir.x, dir.y, dir.z};
  const Vector3 loV = box.min(), hiV = box.max();
  const float lo[3] = {loV.x, loV.y, loV.z}, hi[3] = {hiV.x, hiV.y, hiV.z};
  SlabCrossing c{-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), -1};
  for (int i = 0; i < 3; ++i) {
    // A line parallel to this pair of faces has no crossing to divide for, so it either stays
    // between them throughout or misses the box.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
    // A negative direction meets the high face first. For faces at -1 and 1, origin 5 and
    // direction -1, t1 is 6 and t2 is 4 before the swap.
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > c.tEnter) {
      c.tEnter = t1;
      c.enterAxis = i;
    }
    c.tExit = std::min(c.tExit, t2);
    // The entry is the latest of the three and the exit the earliest, so once they cross no common
    // range is left. The caller's result stays unwritten on a miss.
    if (c.tEnter > c.tExit) return false;
  }
  if (c.tEnter < 0.0f) c.enterAxis = -1;
  out = c;
  return true;
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  SlabCrossing c;
  // A negative exit means the whole box lies behind the origin. The distance counts in lengths of
  // the direction vector.
  if (!CrossSlabs(*this, ray.origin, ray.direction, c) || c.tExit < 0.0f) return false;
  distance = std::max(c.tEnter, 0.0f);
  return true;
}

}  // namespace engine
