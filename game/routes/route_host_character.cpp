/*
 * Keeps a character at a steady size beside its building, with its feet on the map's ground and a
 * trigger box around it for taps. Each late update runs Place, which sets scale, then position,
 * then feet; a forced rotation and the collider refresh follow only if that succeeded. Everything
 * depends on the host's own box, measured at start or, failing that, on a later Place. The
 * resolver for street points is shared by the whole process and tied to an owner, so it outlives
 * any single host.
 */
#include "game/routes/route_host_character.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/mapview/map_view.h"
#include "engine/physics/box_collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/map_zoom_scale_reference.h"
#include "game/routes/building_body_box.h"

namespace kemu {
namespace {

// Below this a scale axis counts as missing.
constexpr float kEscalaNula = 0.000001f;
// A collider refreshed from a box this flat or flatter would not take taps.
constexpr float kAlturaMinimaColisionador = 0.001f;
constexpr double kSegundosEntreRefrescos = 1;

// Compared by address only and never dereferenced.
const void* g_resolverOwner = nullptr;
RouteHostCharacter::StreetPointResolver g_resolver;

// Keeps divisions by a scale axis finite: an axis of practically zero is treated as 1.
float AxisOrOne(float v) { return std::fabs(v) < kEscalaNula ? 1.0f : v; }

}  // namespace

// --- the street-point provider -------------------------------------------------------

const RouteHostCharacter::StreetPointResolver& RouteHostCharacter::ResolverPuntoEnCalle() { return g_resolver; }

void RouteHostCharacter::SetResolverPuntoEnCalle(const void* owner, StreetPointResolver resolver) {
  g_resolverOwner = owner;
  g_resolver = std::move(resolver);
}

// An owner that goes away after another has installed its resolver leaves the newer one in place.
void RouteHostCharacter::ClearResolverPuntoEnCalle(const void* owner) {
  if (g_resolverOwner == owner) ResetStatics();
}

void RouteHostCharacter::ResetStatics() {
  g_resolverOwner = nullptr;
  g_resolver = nullptr;
}

RouteHostCharacter* RouteHostCharacter::FindOnOrAbove(const engine::GameObject& obj) {
  return obj.GetComponentInParent<RouteHostCharacter>();
}

// --- the frame -----------------------------------------------------------------------------

void RouteHostCharacter::Start() { MeasureOwnBounds(); }

void RouteHostCharacter::LateUpdate() {
  if (!Place()) return;
  // Must follow Place, because placement writes a rotation of its own that would otherwise win.
  if (rotacionForzadaActiva) transform().SetRotation(rotacionForzadaMundo);
  RefreshTapCollider();
}

void RouteHostCharacter::ActualizarAhora() { Place(); }

// The order matters: the position uses the scale just set, and the feet are measured from the
// resulting transform. Bounds that could not be measured are tried again on each call.
bool RouteHostCharacter::Place() {
  const engine::GameObject* b = building.get();
  if (!b) return false;
  if (!hasOwnBounds_) MeasureOwnBounds();
  if (!hasOwnBounds_) return false;
  UpdateScale(*b);
  UpdatePosition(*b);
  PlantFeet();
  return true;
}

// --- own bounds and the tap collider ---------------------------------------------------------

void RouteHostCharacter::MeasureOwnBounds() {
  ownRenderers_.clear();
  ForEachRendererBelow(gameObject(), nullptr, [this](engine::Renderer& r) { ownRenderers_.emplace_back(&r); });
  hasOwnBounds_ = false;
  // With no renderers OwnBox would be empty, and dereferencing it below would be invalid.
  if (ownRenderers_.empty()) return;
  // In the host's own axes, so the scale the zoom gave it does not enter:
  // the box is the model's at scale 1.
  ownLocalBoundsAtScale1_ = *OwnBox();
  hasOwnBounds_ = true;
  EnsureTapCollider();
}

// A box of 0.5 by 1.8 by 0.3 becomes 0.7 by 1.8 by 0.7 around the same centre.
engine::Bounds RouteHostCharacter::TapBoxFor(const engine::Bounds& local) {
  const engine::Vector3 size = local.size();
  const float w = std::max(size.x, size.z) * 1.4f;
  return engine::Bounds(local.center, {w, size.y, w});
}

void RouteHostCharacter::EnsureTapCollider() {
  // A host that brings its own collider keeps it alone.
  if (!hasOwnBounds_ || tapCollider_ || gameObject().GetComponentInChildren<engine::Collider>(true)) return;
  auto* box = gameObject().AddComponent<engine::BoxCollider>();
  box->isTrigger = true;
  const engine::Bounds tap = TapBoxFor(ownLocalBoundsAtScale1_);
  box->center = tap.center;
  box->size = tap.size();
  tapCollider_.Reset(box);
}

void RouteHostCharacter::RefreshTapCollider() {
  engine::BoxCollider* box = tapCollider_.get();
  if (!box) return;
  const double now = engine::Time::unscaledTime();
  if (now < nextTapColliderRefresh_) return;
  // Moved forward before measuring, so a failed measurement also waits a full interval. The clock
  // is unscaled, so refreshes go on when game time is paused.
  nextTapColliderRefresh_ = now + kSegundosEntreRefrescos;
  const std::optional<engine::Bounds> local = OwnBox();
  // An unusable box leaves the collider at its last size.
  if (!local || local->size().y <= kAlturaMinimaColisionador) return;
  const engine::Bounds tap = TapBoxFor(*local);
  box->center = tap.center;
  box->size = tap.size();
}

std::optional<engine::Bounds> RouteHostCharacter::OwnBox() const {
  std::optional<engine::Bounds> box;
  for (const engine::Ref<engine::Renderer>& ref : ownRenderers_) {
    // A renderer moved out from under the host since it was measured no longer counts.
    const engine::Renderer* r = ref.get();
    if (r && r->transform().IsChildOf(&transform())) EncapsulateInto(box, BoxIn(transform(), *r));
  }
  return box;
}

std::optional<engine::Bounds> RouteHostCharacter::MeasureBuildingBounds(const engine::GameObject& b) const {
  // The host is a child of the building; counted in, it would enlarge the box it is placed
  // against.
  return MeasureBuildingBody(b, {.skip = &gameObject()});
}

// --- scale and feet ------------------------------------------------------------------------------

void RouteHostCharacter::UpdateScale(const engine::GameObject& b) {
  if (escalaLocalFija > 0) {
    transform().SetLocalScale({escalaLocalFija, escalaLocalFija, escalaLocalFija});
    return;
  }
  const engine::Vector3 bs = b.transform().lossyScale();
  const GeoAnchoredBuilding* anchor = b.GetComponent<GeoAnchoredBuilding>();
  float f = 0;
  if (anchor && anchor->HasGeo()) {
    // With 0.5 units per metre now and 2 at the reference zoom, f is 0.25, and a hostScale of 7
    // gives a world size of 1.75. Under a building scaled 0.5 the local scale is then 3.5.
    const float u = anchor->UnitsPerMeter(), reference = MapZoomScaleReference::ReferenceUnitsPerMeter();
    f = u > 0 && reference > 0 ? u / reference : anchor->ZoomMultiplier();
  } else {
    f = AxisOrOne(bs.x);
    // Takes the building's authored enlargement back out: a scale of 3 with a base multiplier of
    // 1.5 leaves 2. The floor prevents a division by zero.
    if (anchor) f /= std::max(anchor->baseScaleMultiplier, 0.0001f);
  }
  // World size = f * hostScale: the building's own scale is divided out.
  const float s = f * hostScale;
  transform().SetLocalScale({s / AxisOrOne(bs.x), s / AxisOrOne(bs.y), s / AxisOrOne(bs.z)});
}

// The map view is searched for only while none is held; until one is found the ground counts as
// height 0.
float RouteHostCharacter::GroundHeight() {
  if (!mapView_) {
    engine::Engine* e = engine::Engine::CurrentOrNull();
    if (engine::MapView* view = e ? e->FindObjectOfType<engine::MapView>() : nullptr) mapView_.Reset(view);
  }
  const engine::MapView* view = mapView_.get();
  return view ? view->transform().position().y : 0.0f;
}

// Transforms the lowest point of the own box to world space and shifts the host vertically by the
// difference. Feet at 1.2 over ground at 1.0 move it down 0.2. This overrides the height chosen by
// UpdatePosition, and gaps up to 0.0001 are left alone.
void RouteHostCharacter::PlantFeet() {
  if (!pegarAlSuelo || !hasOwnBounds_) return;
  engine::Transform& self = transform();
  const float feet = self.TransformPoint({0, ownLocalBoundsAtScale1_.min().y, 0}).y;
  const float gap = GroundHeight() - feet;
  if (std::fabs(gap) > 0.0001f) self.SetPosition(self.position() + engine::Vector3{0, gap, 0});
}

}  // namespace kemu
