// Where the host stands beside its building: at the door, on the street in
// front of the building, or before its +z facade, with the feet on the
// building's lowest point. All of it in the building's local space.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/map/geo_anchored_building.h"
#include "game/routes/route_host_character.h"

namespace kemu {
namespace {

// A camera this close to level or to straight down gets no allowance.
constexpr float kPitchMinimo = 1, kPitchMaximo = 89;

engine::Vector2 Horizontal(engine::Vector3 v) { return {v.x, v.z}; }

}  // namespace

void RouteHostCharacter::UpdatePosition(const engine::GameObject& b) {
  engine::Transform& self = transform();
  if (usarPosicionManual) {
    self.SetLocalPosition(posicionManualLocal);
    self.SetLocalEulerAngles(rotacionManualLocal);
    return;
  }
  const std::optional<engine::Bounds> box = MeasureBuildingBounds(b);
  if (!box) return;
  const engine::Vector3 scale = self.localScale();
  const engine::Bounds& own = ownLocalBoundsAtScale1_;
  const Placement p{b.transform(), *box, box->min().y - own.min().y * scale.y, own.extents.z * scale.z};
  if (const engine::GameObject* door = entrada.get()) {
    PlaceAtEntrance(p, door->transform());
    return;
  }
  const StreetPointResolver& resolver = ResolverPuntoEnCalle();
  if (std::optional<engine::Vector3> street = resolver ? resolver(&p.building) : std::nullopt) {
    PlaceOnStreet(p, b.GetComponent<GeoAnchoredBuilding>(), *street);
    return;
  }
  PlaceBeforeFacade(p);
}

void RouteHostCharacter::PlaceAtEntrance(const Placement& p, const engine::Transform& door) {
  const engine::Vector3 e = p.building.InverseTransformPoint(door.position());
  engine::Vector2 d = Horizontal(e) - Horizontal(p.box.center);
  if (d.sqrMagnitude() < 0.0001f) d = {0, 1};
  d = d.normalized();
  // Outwards from the door, then sideways.
  const float out = extraClearance + p.ownHalfDepth;
  transform().SetLocalPosition(
      {e.x + d.x * out - d.y * sidewaysOffsetLocal, p.targetY, e.z + d.y * out + d.x * sidewaysOffsetLocal});
  transform().SetLocalRotation(engine::Quaternion::identity());
}

void RouteHostCharacter::PlaceOnStreet(const Placement& p, const GeoAnchoredBuilding* anchor,
                                       engine::Vector3 streetWorld) {
  const float u = anchor && anchor->UnitsPerMeter() > 0 ? anchor->UnitsPerMeter() : 1.0f;
  const engine::Vector3 q = p.building.InverseTransformPoint(streetWorld);
  const engine::Vector2 centre = Horizontal(p.box.center);
  engine::Vector2 d = Horizontal(q) - centre;
  if (d.sqrMagnitude() < 0.000001f) d = {0, 1};
  // Metres of margin into building local units.
  const float worldScaleX = std::max(std::fabs(p.building.lossyScale().x), 0.0001f);
  const float m = p.ownHalfDepth + u * metrosHaciaEdificioDesdeCalle * 0.5f / worldScaleX;
  const engine::Vector2 half{p.box.extents.x + m, p.box.extents.z + m};
  engine::Vector2 spot = Horizontal(q);
  if (std::fabs(d.x) < half.x && std::fabs(d.y) < half.y) {
    // Inside the grown footprint: out along d to its edge.
    const engine::Vector2 n = d.normalized();
    float t = std::numeric_limits<float>::infinity();
    if (std::fabs(n.x) > 0.00001f) t = std::min(t, half.x / std::fabs(n.x));
    if (std::fabs(n.y) > 0.00001f) t = std::min(t, half.y / std::fabs(n.y));
    spot = centre + n * t;
  }
  engine::Transform& self = transform();
  self.SetLocalPosition({spot.x, p.targetY, spot.y});
  // Facing away from the building.
  engine::Vector3 away = self.position() - p.building.TransformPoint(p.box.center);
  away.y = 0;
  if (away.sqrMagnitude() > 0.000001f) self.SetRotation(engine::Quaternion::LookRotation(away, engine::Vector3::up()));
}

void RouteHostCharacter::PlaceBeforeFacade(const Placement& p) {
  // Far enough out that the building does not hide the host from a camera looking down.
  float allowance = 0;
  if (const engine::Camera* camera = engine::Camera::main()) {
    const float pitch = camera->transform().eulerAngles().x;
    if (pitch > kPitchMinimo && pitch < kPitchMaximo) allowance = p.box.size().y / std::tan(pitch * engine::kDeg2Rad);
  }
  const float z = p.box.center.z + p.box.extents.z + allowance + p.ownHalfDepth + extraClearance;
  transform().SetLocalPosition({sidewaysOffsetLocal, p.targetY, z});
  transform().SetLocalRotation(engine::Quaternion::identity());
}

}  // namespace kemu
