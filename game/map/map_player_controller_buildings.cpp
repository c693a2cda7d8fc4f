// The avatar's building resolution: the shown position never ends inside a
// landmark's footprint box (or, with the hard rule off, is pushed out by a
// bounded amount that fades for deep penetrations).

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/mapview/tile_set_control.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/map_geo_metrics.h"
#include "game/map/map_player_controller.h"
#include "game/map/map_zoom_scale_reference.h"

namespace kemu {
namespace {

using engine::Vector2;
using Obb = MapPlayerController::Obb;

constexpr float kInsideMarginM = 0.05f;  // a point this far inside on both axes counts as inside
constexpr float kExitGapM = 0.1f;        // exits stand this far beyond a side

// Gives q in the box's own frame: x along ax and y along az, both from the box centre.
Vector2 Local(const Obb& b, Vector2 q) { return {Vector2::Dot(q - b.c, b.ax), Vector2::Dot(q - b.c, b.az)}; }

bool DeepInside(const Obb& b, Vector2 q) {
  const Vector2 l = Local(b, q);
  return b.hx - std::fabs(l.x) > kInsideMarginM && b.hz - std::fabs(l.y) > kInsideMarginM;
}

// Has no tolerance, unlike DeepInside: a point 2 cm within a side is inside here but not there.
bool StrictlyInside(const Obb& b, Vector2 q) {
  const Vector2 l = Local(b, q);
  return std::fabs(l.x) < b.hx && std::fabs(l.y) < b.hz;
}

// Each exit crosses one side and keeps the coordinate along the other axis. With hx 5 and q at
// local (3, 1), the first exit is at local (5.1, 1).
void AddExits(const Obb& b, Vector2 q, std::vector<Vector2>& out) {
  const Vector2 l = Local(b, q);
  out.push_back(b.c + b.ax * (b.hx + kExitGapM) + b.az * l.y);
  out.push_back(b.c - b.ax * (b.hx + kExitGapM) + b.az * l.y);
  out.push_back(b.c + b.ax * l.x + b.az * (b.hz + kExitGapM));
  out.push_back(b.c + b.ax * l.x - b.az * (b.hz + kExitGapM));
}

// The result isn't of unit length when worldDir is tilted out of the east/north plane; BuildObbs
// normalizes it afterwards.
Vector2 Projected(engine::Vector3 worldDir, engine::Vector3 eastUnit, engine::Vector3 northUnit) {
  return {engine::Vector3::Dot(worldDir, eastUnit), engine::Vector3::Dot(worldDir, northUnit)};
}

}  // namespace

// Gathers exits around the origin, throws out those that land in a box, and returns the cheapest
// of the rest. The result is an offset in metres from the snapped position.
Vector2 MapPlayerController::ResolverReglaDura(const std::vector<Obb>& boxes, bool hasPrev, Vector2 prev,
                                               std::vector<Vector2>& cands) {
  cands.clear();
  const Vector2 origin{};
  bool inside = false;
  for (const Obb& b : boxes) inside = inside || DeepInside(b, origin);
  if (!inside) return {};
  // Uses the stricter test on purpose of coverage: once one box holds the origin deeply, boxes
  // that it barely enters offer their exits too.
  for (const Obb& b : boxes)
    if (StrictlyInside(b, origin)) AddExits(b, origin, cands);
  // Exits that fall into another box get that box's exits as candidates too.
  const std::size_t firstRound = cands.size();
  // The bound is fixed before the loop, so exits added here aren't expanded in turn and the search
  // ends after two rounds.
  for (std::size_t i = 0; i < firstRound; ++i)
    for (const Obb& b : boxes)
      if (DeepInside(b, cands[i])) AddExits(b, cands[i], cands);
  float best = std::numeric_limits<float>::infinity();
  Vector2 push{};
  for (const Vector2& q : cands) {
    if (std::any_of(boxes.begin(), boxes.end(), [&](const Obb& b) { return DeepInside(b, q); })) continue;
    // The distance to the previous output keeps the avatar on one side. An exit 5 m away that
    // matches it costs 5, while one 4 m away but 9 m from it costs 4 + 5.4 = 9.4 and loses.
    const float cost = q.magnitude() + (hasPrev ? 0.6f * (q - prev).magnitude() : 0.0f);
    if (cost < best) {
      best = cost;
      push = q;
    }
  }
  return push;
}

Vector2 MapPlayerController::ResolverEmpujeAcotado(const std::vector<Obb>& boxes, float maxPushMeters, float fadeMeters,
                                                   std::map<engine::ObjectId, int>& stickyAxis) {
  // A box that no longer holds the point forgets its axis, and so does one
  // that is gone (destroyed, or no longer a footprint).
  std::erase_if(stickyAxis, [&](const auto& entry) {
    return std::none_of(boxes.begin(), boxes.end(),
                        [&](const Obb& b) { return b.boxId == entry.first && StrictlyInside(b, {}); });
  });
  Vector2 total{};
  for (const Obb& b : boxes) {
    const Vector2 l = Local(b, {});
    if (!StrictlyInside(b, {})) continue;
    // Depths to the nearest side along each axis. The shallower one is the shorter way out; a tie
    // goes to z.
    const float px = b.hx - std::fabs(l.x), pz = b.hz - std::fabs(l.y);
    int axis = pz > px ? 0 : 1;
    if (auto it = stickyAxis.find(b.boxId); it != stickyAxis.end()) {
      const float kept = it->second == 0 ? px : pz, other = it->second == 0 ? pz : px;
      // The remembered axis changes only when it has become clearly worse. With 3 m on the other
      // axis the limit is 6.25 m: a kept depth of 6 stays, 8 switches. This stops flipping near a
      // corner's diagonal.
      if (kept > 1.75f * other + 1.0f) it->second = axis;
      axis = it->second;
    } else {
      stickyAxis[b.boxId] = axis;
    }
    const float g = axis == 0 ? px : pz;
    // Pushes toward the side the point is already nearer to; a point exactly in the middle goes
    // the positive way.
    const float sign = (axis == 0 ? l.x : l.y) >= 0 ? 1.0f : -1.0f;
    float length = g;
    if (g > maxPushMeters) {
      // Past the largest push the length falls along a smooth curve. With a maximum of 8 and a
      // fade of 10, a depth of 13 gives h = 0.5 and a push of 4; from 18 on there is none.
      const float h = std::clamp((g - maxPushMeters) / fadeMeters, 0.0f, 1.0f);
      length = maxPushMeters * (1 - h * h * (3 - 2 * h));
    }
    if (length > 0) total += (axis == 0 ? b.ax : b.az) * (sign * (length + 0.01f));
  }
  return total;
}

void MapPlayerController::ResolveBuildings(double& lat, double& lon) {
  RefreshFootprints();
  if (footprints.empty()) {
    // Without buildings the last output is forgotten, so it can't sway the choice when one appears
    // later.
    hasPrevPush = false;
    return;
  }
  const engine::TileSetControl& tiles = *tileSet_;
  const float u = MapGeoMetrics::UnitsPerMeterNorth(tiles, lat, lon);
  // BuildObbs divides by u and normalizes the east vector, so a map with no usable scale leaves
  // the position unpushed.
  if (u <= 0.00001f || MapGeoMetrics::WorldMeterEast(tiles, lat, lon).sqrMagnitude() <= 1e-10f) return;
  if (!BuildObbs(lat, lon, u)) return;
  const float ref = MapZoomScaleReference::ReferenceUnitsPerMeter();
  Vector2 push;
  if (neverInsideBuildings) {
    Vector2 prev{};
    if (hasPrevPush) {
      // The boxes are measured from this frame's snapped position, so the previous output has to
      // be expressed from that origin as well.
      const MetrosEN p = MapGeoMetrics::OffsetMeters(lat, lon, prevPushedLat, prevPushedLon);
      prev = {static_cast<float>(p.east), static_cast<float>(p.north)};
    }
    push = ResolverReglaDura(obbs, hasPrevPush, prev, candidates);
  } else {
    // Converts units to metres: with a reference of 1.41 units per metre, 8 units become about
    // 5.67 m. The 0.01 floor keeps the fade from being a zero divisor.
    push = ResolverEmpujeAcotado(obbs, std::max(0.0f, maxBuildingPushUnits) / ref,
                                 std::max(0.01f, buildingPushFadeUnits) / ref, stickyPushAxis);
  }
  MapGeoMetrics::MoveMeters(lat, lon, push.x, push.y);
  prevPushedLat = lat;
  prevPushedLon = lon;
  hasPrevPush = true;
}

void MapPlayerController::RefreshFootprints() {
  const double now = engine::Time::unscaledTime();
  // The scene is searched at most once a second, so a new building can take that long to count. A
  // negative time lets the first call through.
  if (nextBuildingRefresh >= 0 && now < nextBuildingRefresh) return;
  nextBuildingRefresh = now + 1.0;
  footprints.clear();
  gameObject().engine().ForEachObjectOfType<GeoAnchoredBuilding>([&](GeoAnchoredBuilding* b) {
    // BuildObbs places the box by the building's target coordinates, so one without a target is
    // left out.
    if (!b->isActiveAndEnabled() || !b->hasTarget) return;
    if (auto* box = b->gameObject().GetComponent<engine::BoxCollider>()) footprints.push_back({b, box});
  });
}

bool MapPlayerController::BuildObbs(double lat, double lon, float u) {
  const engine::TileSetControl& tiles = *tileSet_;
  const float ref = MapZoomScaleReference::ReferenceUnitsPerMeter();
  const float zoomRatio = std::clamp(u / ref, 0.4f, 2.5f);
  const float margin = buildingClearanceMargin / ref;
  const engine::Vector3 east = MapGeoMetrics::WorldMeterEast(tiles, lat, lon).normalized();
  const engine::Vector3 north = MapGeoMetrics::WorldMeterNorth(tiles, lat, lon).normalized();
  obbs.clear();
  for (const Footprint& f : footprints) {
    const GeoAnchoredBuilding* b = f.anchor.get();
    const engine::BoxCollider* box = f.box.get();
    // The list can be up to a second old, so both references are checked again on each use.
    if (!b || !box) continue;
    const engine::Transform& bt = box->transform();
    float s = 0;
    // A building with a fixed location uses its actual scale. For the others the scale is worked
    // out from the zoom ratio, limited to 0.4 to 2.5, the parent's scale and the building's
    // multiplier.
    if (b->usarUbicacionFija) {
      s = std::fabs(bt.lossyScale().x);
    } else {
      const float parentScale = bt.parent() ? std::fabs(bt.parent()->lossyScale().x) : 1.0f;
      s = zoomRatio * parentScale * b->baseScaleMultiplier;
    }
    // Metres per local unit of the box. With s 2.82 and u 1.41, k is 2, so a box 10 wide has a
    // half extent of 10 m, plus the margin.
    const float k = s / u;
    Obb o;
    o.box = box;
    o.boxId = box->gameObject().id();
    o.ax = Projected(bt.right(), east, north);
    o.az = Projected(bt.forward(), east, north);
    // An axis that nearly vanishes in the east/north plane has no direction to normalize, so the
    // box is skipped.
    if (o.ax.sqrMagnitude() < 1e-10f || o.az.sqrMagnitude() < 1e-10f) continue;
    o.ax = o.ax.normalized();
    o.az = o.az.normalized();
    const MetrosEN t = MapGeoMetrics::OffsetMeters(lat, lon, b->targetLat, b->targetLon);
    // The collider's centre may be offset from the building's origin, so the offset is scaled and
    // turned along the box axes.
    o.c = Vector2{static_cast<float>(t.east), static_cast<float>(t.north)} + o.ax * (k * box->center.x) +
          o.az * (k * box->center.z);
    o.hx = margin + k * box->size.x / 2;
    o.hz = margin + k * box->size.z / 2;
    obbs.push_back(o);
  }
  return true;
}

}  // namespace kemu
