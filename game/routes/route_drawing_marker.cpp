// The destination marker: a pulsing flat ring, a core sphere standing on the
// floor and sparkles rising around it, all sized by the zoom multiplier so the
// marker keeps its size next to the avatar and the buildings. Also the join of
// the route to the ring's rim.

#include "game/routes/route_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/mapview/tile_set_control.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "game/core/kemu_brand_colors.h"

namespace kemu {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kRingHeight = 0.05f;  // ring's y scale: a flat disc
constexpr float kRingAlpha = 0.35f;
constexpr float kCoreHeightFactor = 1.6f;  // marker root floats this many floor heights up; the core stays down
constexpr float kCorePulseAmount = 0.12f;
constexpr float kSparkleTurnRadPerSec = 0.7f;  // the sparkle ring's slow turn

}  // namespace

engine::MeshRenderer* RouteDrawing::CreateMarkerMeshPart(const char* name, const char* builtinMesh,
                                                         engine::Transform& parent) {
  engine::GameObject* obj = engine::Engine::Current().CreateObject(name, &parent);
  auto* filter = obj->AddComponent<engine::MeshFilter>();
  filter->sharedMesh = engine::BuiltinMeshes::Find(builtinMesh);
  if (!filter->sharedMesh) filter->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
  auto* renderer = obj->AddComponent<engine::MeshRenderer>();
  // A material of its own lets each part be coloured and faded without touching the others.
  renderer->SetMaterial(NewRouteSpriteMaterial());
  return renderer;
}

void RouteDrawing::BuildMarker() {
  engine::GameObject* root = engine::Engine::Current().CreateObject("RouteTargetMarker", &owner_.transform());
  markerRoot_ = root;
  const float ring = settings_.markerRingRadius;

  engine::MeshRenderer* ringR = CreateMarkerMeshPart("PulseRing", "Cylinder", root->transform());
  // These sizes hold until UpdateMarker rewrites them with the zoom and the pulse.
  ringR->transform().SetLocalScale({ring, kRingHeight, ring});
  const engine::Color mc = settings_.markerColor;
  ringR->material().color = {mc.r, mc.g, mc.b, kRingAlpha};
  ringR->sortingOrder = 2;
  markerRing_ = ringR;

  engine::MeshRenderer* core = CreateMarkerMeshPart("Core", "Sphere", root->transform());
  const float cs = settings_.markerCoreSize;
  core->transform().SetLocalScale({cs, cs, cs});
  core->material().color = mc;
  core->sortingOrder = 5;
  markerCore_ = core;

  BuildMarkerSparkles(root->transform());
  root->SetActive(false);
}

void RouteDrawing::BuildMarkerSparkles(engine::Transform& parent) {
  markerSparkles_.clear();
  markerSparkleMats_.clear();
  const float s = settings_.markerSparkleSize;
  for (int i = 0; i < settings_.markerSparkleCount; ++i) {
    engine::MeshRenderer* r = CreateMarkerMeshPart(("Sparkle_" + std::to_string(i)).c_str(), "Sphere", parent);
    r->transform().SetLocalScale({s, s, s});
    r->material().color = KeMuBrandColors::Amarillo;
    markerSparkles_.emplace_back(&r->gameObject());
    // Stored at the same index as its sparkle; UpdateMarkerSparkles relies on that pairing to fade
    // each one.
    markerSparkleMats_.push_back(r->sharedMaterial());
  }
}

float RouteDrawing::ResolveMarkerZoomMultiplier(const RouteDrawingContext& ctx) {
  if (!ctx.tileSet || !ctx.gps) return 1;
  const float u = ComputeCurrentUnitsPerMeter(ctx.tileSet, *ctx.gps);
  // An unset reference scale would divide by zero; the author size is the safe answer.
  if (u <= 0.0001f || ctx.referenceUnitsPerMeter <= 0) return 1;
  // For example, 0.5 units per metre now against 2 at the reference zoom gives 0.25, a marker at a
  // quarter of its authored size.
  return std::clamp(static_cast<float>(u / ctx.referenceUnitsPerMeter), 0.01f, 100.0f);
}

void RouteDrawing::UpdateMarker(const RouteDrawingContext& ctx) {
  // Without an arrival point the marker keeps its last place and size.
  if (!markerRoot_ || !ctx.arrivalPoint) return;
  const float m = ResolveMarkerZoomMultiplier(ctx);
  const engine::Vector3 a = *ctx.arrivalPoint;
  const float base = ctx.tileSet ? ctx.tileSet->transform().position().y : 0.0f;
  // With the painted route 0.18 above the floor, the root floats at 0.288.
  const float lift = (AlturaPiso(ctx) - base) * kCoreHeightFactor;
  markerRoot_->transform().SetPosition({a.x, base + lift, a.z});

  // Unscaled time keeps the pulse at its own pace whatever the game's time scale is.
  const double t = engine::Time::unscaledTime();
  const float pulse = std::sin(static_cast<float>(t) * settings_.markerPulseSpeed);
  if (markerRing_) {
    // With the defaults and a multiplier of 1 this swings between 6.5 and 13.5. It is a scale
    // across the whole disc, which is why UnirAlMarcador halves it to get the rim.
    const float r = m * settings_.markerRingRadius * (1 + settings_.markerPulseAmount * pulse);
    markerRing_->transform().SetLocalScale({r, m * kRingHeight, r});
  }
  if (markerCore_) {
    // Cancels the root's lift, so the core's centre rests at floor height.
    markerCore_->transform().SetLocalPosition({0, -lift, 0});
    const float c = m * settings_.markerCoreSize *
                    (1 + kCorePulseAmount * std::sin(static_cast<float>(t) * settings_.markerPulseSpeed * 1.5f));
    markerCore_->transform().SetLocalScale({c, c, c});
  }
  // The sparkles get the ring's size without the pulse, so their circle does not throb with it.
  UpdateMarkerSparkles(m * settings_.markerRingRadius, m, t);
}

void RouteDrawing::UpdateMarkerSparkles(float ringRadius, float zoom, double timeSec) {
  const int n = static_cast<int>(markerSparkles_.size());
  const float t = static_cast<float>(timeSec);
  for (int i = 0; i < n; ++i) {
    engine::GameObject* s = markerSparkles_[static_cast<std::size_t>(i)].get();
    // The count still includes a destroyed sparkle, so the remaining ones keep their spacing.
    if (!s) continue;
    // The sparkle's share of the whole set serves as its phase in the rise and as its place on the
    // circle, which spreads them evenly in both.
    const float c = static_cast<float>(i) / static_cast<float>(n);
    const double rise = static_cast<double>(c) + timeSec * settings_.markerSparkleSpeed;
    // The whole cycles are removed in double precision, so the motion stays smooth after a long
    // run. Sparkle 3 of 10 after 2 s at speed 0.55 has risen 0.3 + 1.1 = 1.4 cycles, so it stands
    // at 0.4 of its height.
    const float p = engine::Clamp01(static_cast<float>(rise - std::floor(rise)));
    const float angle = 2 * kPi * c + kSparkleTurnRadPerSec * t;
    // Varies the distance from the centre between 0.3 and 1 times the ring's size, so the sparkles
    // do not form a plain circle.
    const float q = (0.7f * std::fabs(std::sin(1.7f * kPi * c)) + 0.3f) * ringRadius;
    s->transform().SetLocalPosition(
        {q * std::cos(angle), settings_.markerSparkleRiseHeight * zoom * p, q * std::sin(angle)});
    const float size = settings_.markerSparkleSize * zoom * (0.55f + 0.45f * std::sin(kPi * p));
    s->transform().SetLocalScale({size, size, size});
    // The alpha is zero at both ends of the rise, which hides the jump from the top back to the
    // floor.
    if (auto& mat = markerSparkleMats_[static_cast<std::size_t>(i)]) mat->color.a = std::sin(kPi * p);
  }
}

std::vector<engine::Vector3> RouteDrawing::JoinRouteToMarker(const std::vector<engine::Vector3>& points,
                                                             const RouteDrawingContext& ctx) const {
  std::vector<engine::Vector3> p = points;
  UnirAlMarcador(p, ctx);
  return p;
}

void RouteDrawing::UnirAlMarcador(std::vector<engine::Vector3>& p, const RouteDrawingContext& ctx) const {
  if (!settings_.unirLineaAlMarcador || !ctx.arrivalPoint || p.empty()) return;
  // Takes the height of the route's own end, so the join moves it only horizontally.
  const engine::Vector3 e{ctx.arrivalPoint->x, p.back().y, ctx.arrivalPoint->z};
  if (DistanciaHorizontal(p.back(), e) > 0.01f)
    p.push_back(e);
  else
    p.back() = e;

  // The ring's smallest radius during its pulse, narrowed so the ribbon's
  // edges, not only its centre line, meet the rim.
  float r = settings_.markerRingRadius * ResolveMarkerZoomMultiplier(ctx) * (1 - settings_.markerPulseAmount) * 0.5f;
  // With the default ring and pulse at multiplier 1, r is 10 * 0.65 * 0.5 = 3.25. A ribbon 2.5
  // wide has h = 1.25, and the line then stops sqrt(10.5625 - 1.5625) = 3 from the centre. A
  // ribbon too wide for the ring leaves r as it is.
  const float h = line_ ? line_->widthMultiplier * 0.5f : 0.0f;
  if (h < r) r = std::sqrt(r * r - h * h);

  while (p.size() > 2 && DistanciaHorizontal(p[p.size() - 2], e) < r) p.erase(p.end() - 2);
  // The loop above has dropped the inner points next to the end that lay within the rim. If the
  // one now before the end is outside, the end is pulled back towards it until it sits on the rim.
  if (p.size() >= 2 && DistanciaHorizontal(p[p.size() - 2], e) > r) {
    const engine::Vector3 prev = p[p.size() - 2];
    const engine::Vector3 dir = engine::Vector3{prev.x - e.x, 0, prev.z - e.z}.normalized();
    p.back() = {e.x + dir.x * r, p.back().y, e.z + dir.z * r};
    return;
  }
  // The route's remainder lies within the rim: two equal points draw nothing visible, yet still
  // form a segment for the steps that follow.
  p.assign({e, e});
}

}  // namespace kemu
