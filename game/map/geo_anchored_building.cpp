/*
 * Turns a geographic target into the position, rotation and scale of a building on the tile map.
 * The target is latched in one of two ways: relative mode takes the shared origin, at once or when
 * a GPS event arrives, and adds offsets in metres, while fixed mode copies configured coordinates.
 * Place then derives the transform from that target, right after latching and again in each
 * LateUpdate. Awake has to find the tile control first: without it a target can still latch, but
 * the building does not move.
 */
#include "game/map/geo_anchored_building.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "engine/base/bounds.h"
#include "engine/base/log.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas/graphic.h"
#include "game/map/geo_anchor_origin.h"
#include "game/map/gps_location_service.h"
#include "game/map/map_geo_metrics.h"
#include "game/map/map_zoom_scale_reference.h"
#include "game/routes/route_host_character.h"

namespace kemu {
namespace {

constexpr double kDeg2Rad = std::numbers::pi / 180.0;

// Matches lower-cased substrings, so "NPC_Guard" and "ShopLabel2" are both excluded, while "npc"
// without the underscore is not.
bool NameExcluded(std::string name) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char can hold for accented letters.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find("label") != std::string::npos || name.find("npc_") != std::string::npos;
}

// A renderer that is part of the building's own model (not a label, a
// character, a text or the building's host).
bool CountsForModel(const engine::Renderer& r) {
  if (!dynamic_cast<const engine::MeshRenderer*>(&r) && !dynamic_cast<const engine::SkinnedMeshRenderer*>(&r))
    return false;
  const engine::GameObject& obj = r.gameObject();
  return !NameExcluded(obj.name()) && !obj.GetComponent<engine::Text>() && !RouteHostCharacter::FindOnOrAbove(obj);
}

}  // namespace

// --- lifecycle ---------------------------------------------------------------------------

void GeoAnchoredBuilding::Awake() {
  engine::GameObject* map = gameObject().engine().FindWithTag("Map");
  if (engine::TileSetControl* tiles = map ? map->GetComponent<engine::TileSetControl>() : nullptr) {
    tileSet_.Reset(tiles);
  } else {
    engine::Log::Warning("[GeoAnchoredBuilding] No hay control de tile-set en el objeto con la etiqueta \"Map\": " +
                         gameObject().name() + " no se movera.");
  }
}

void GeoAnchoredBuilding::Start() {
  // Fixed mode may have been configured before Start; latching again then only repeats the same
  // target, and the saved rotation is not overwritten.
  if (usarUbicacionFija) {
    LatchFixed();
  } else {
    BeginRelativeLatch();
  }
}

void GeoAnchoredBuilding::OnDestroy() { Unsubscribe(); }

// Can be called repeatedly: afterwards the reference is empty and the listener id is 0, so a
// second call has nothing to remove.
void GeoAnchoredBuilding::Unsubscribe() {
  if (GPSLocationService* gps = gps_.get()) gps->OnLocationUpdated.Unsubscribe(gpsListener_);
  gpsListener_ = 0;
  gps_.Reset();
}

// --- latching ------------------------------------------------------------------------------

void GeoAnchoredBuilding::BeginRelativeLatch() {
  // A building that starts after the origin is known latches at once and needs no subscription.
  if (GeoAnchorOrigin::HasOrigin) {
    LatchAt(GeoAnchorOrigin::OriginLat, GeoAnchorOrigin::OriginLon);
    return;
  }
  GPSLocationService* gps = GPSLocationService::Instance();
  if (!gps) {
    engine::Log::Warning("[GeoAnchoredBuilding] GPSLocationService no encontrado en la escena.");
    return;
  }
  // Only one listener id is stored, so any earlier subscription must go before a new one replaces
  // it.
  Unsubscribe();
  gps_.Reset(gps);
  gpsListener_ = gps->OnLocationUpdated.Subscribe([this](float lat, float lon) { OnFirstLocation(lat, lon); });
}

void GeoAnchoredBuilding::OnFirstLocation(float lat, float lon) {
  GPSLocationService* gps = GPSLocationService::Instance();
  // The subscription outlives the latch, so later events are turned away here by hasTarget. The
  // HasRealFix test keeps fallback positions from becoming a target.
  if (hasTarget || usarUbicacionFija || !gps || !gps->HasRealFix()) return;
  if (GeoAnchorOrigin::HasOrigin) {
    LatchAt(GeoAnchorOrigin::OriginLat, GeoAnchorOrigin::OriginLon);
  } else {
    LatchAt(lat, lon);
  }
}

void GeoAnchoredBuilding::LatchAt(double lat, double lon) {
  // The first relative latch wins; whoever wants a new one must clear hasTarget beforehand.
  if (hasTarget) return;
  // With a 90 m offset and a factor of 1 this adds 90 / 111320, about 0.00081 degrees.
  targetLat = lat + offsetMetersNorth * EscalaOffsetsPruebas / MetersPerDegreeLat;
  // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it is half as
  // long, so the same metres need twice the degrees.
  targetLon = lon + offsetMetersEast * EscalaOffsetsPruebas / (MetersPerDegreeLat * std::cos(lat * kDeg2Rad));
  hasTarget = true;
  Place();
}

void GeoAnchoredBuilding::LatchFixed() {
  // Saved once, before Place turns the facade. Configuring again while already fixed must not
  // store the turned rotation as the original.
  if (!hasOriginalRotation_) {
    originalRotation_ = transform().rotation();
    hasOriginalRotation_ = true;
  }
  targetLat = latitudFija;
  targetLon = longitudFija;
  hasTarget = true;
  Place();
}

void GeoAnchoredBuilding::ConfigurarUbicacionFija(double lat, double lon, float rumboFachada, float giroFachadaModelo,
                                                  float anchoMetros, float fondoMetros, float ajusteEscala,
                                                  float exagAltura, float altura, engine::Vector3 tamanoModeloFijo) {
  latitudFija = lat;
  longitudFija = lon;
  rumboFachadaGrados = rumboFachada;
  giroFachadaModeloGrados = giroFachadaModelo;
  anchoRealMetros = anchoMetros;
  fondoRealMetros = fondoMetros;
  usarUbicacionFija = true;
  heightOffset = altura;
  ajusteEscalaReal = ajusteEscala > 0 ? ajusteEscala : 1;
  exageracionAltura = exagAltura > 0 ? exagAltura : 1;
  // A size with any component too small is ignored, which leaves an earlier size in use or lets
  // MeasureModel find one.
  if (tamanoModeloFijo.x > 0.0001f && tamanoModeloFijo.y > 0.0001f && tamanoModeloFijo.z > 0.0001f) {
    modelLocalSize_ = tamanoModeloFijo;
    hasModelSize_ = true;
  }
  Unsubscribe();
  hasTarget = false;
  LatchFixed();
}

void GeoAnchoredBuilding::DesactivarUbicacionFija() {
  if (!usarUbicacionFija) return;
  usarUbicacionFija = false;
  // LatchAt refuses to act while a target is set. Until the new latch comes, LateUpdate leaves the
  // building where it stood.
  hasTarget = false;
  if (hasOriginalRotation_) transform().SetRotation(originalRotation_);
  BeginRelativeLatch();
}

// --- placing -----------------------------------------------------------------------------------

void GeoAnchoredBuilding::LateUpdate() {
  if (hasTarget) Place();
}

void GeoAnchoredBuilding::Place() {
  const engine::TileSetControl* tiles = tileSet_.get();
  if (!tiles) return;
  // GeoToWorld takes longitude first, the reverse of the order used elsewhere here.
  engine::Vector3 world = tiles->GeoToWorld(targetLon, targetLat);
  world.y = heightOffset;
  transform().SetPosition(world);
  // The position is already updated at this point; when no scale can be measured, rotation and
  // size stay as they were.
  if (!MeasureScale()) return;
  if (usarUbicacionFija) {
    OrientAndScaleFixed();
  } else {
    const float s = zoomMultiplier_ * baseScaleMultiplier;
    transform().SetLocalScale({s, s, s});
  }
}

bool GeoAnchoredBuilding::MeasureScale() {
  const float u = MapGeoMetrics::UnitsPerMeterNorth(*tileSet_, targetLat, targetLon);
  // Written as a negated comparison so that NaN is rejected along with zero and negative values.
  if (!(u > 0.0001f)) return false;
  unitsPerMeter_ = u;
  // Only the multiplier is clamped: a ratio of 3 becomes 2.5. unitsPerMeter_ keeps the true value,
  // which the fixed scale needs to match real metres.
  zoomMultiplier_ = std::clamp(u / MapZoomScaleReference::ReferenceUnitsPerMeter(), 0.4f, 2.5f);
  return true;
}

void GeoAnchoredBuilding::OrientAndScaleFixed() {
  const engine::TileSetControl& tiles = *tileSet_;
  const double bearing = rumboFachadaGrados * kDeg2Rad;
  // Builds a ten-metre vector along the bearing: at 90 degrees the sine is 1 and the cosine about
  // 0, so it points east.
  engine::Vector3 d =
      MapGeoMetrics::WorldMeterEast(tiles, targetLat, targetLon) * static_cast<float>(10 * std::sin(bearing)) +
      MapGeoMetrics::WorldMeterNorth(tiles, targetLat, targetLon) * static_cast<float>(10 * std::cos(bearing));
  d.y = 0;
  // Too short a direction keeps the previous rotation. The right-hand turn acts first: it brings
  // the model's facade side onto +Z, which LookRotation then points along the bearing.
  if (d.sqrMagnitude() > 0.000001f)
    transform().SetRotation(engine::Quaternion::LookRotation(d, engine::Vector3::up()) *
                            engine::Quaternion::AngleAxis(-giroFachadaModeloGrados, engine::Vector3::up()));
  // Runs until a size is found, so a model whose renderers appear later is still measured.
  if (!hasModelSize_) MeasureModel();
  float s = hasModelSize_ ? EscalaReal(modelLocalSize_, giroFachadaModeloGrados, anchoRealMetros, fondoRealMetros,
                                       ajusteEscalaReal, unitsPerMeter_)
                          : 0;
  // Without a usable real size the relative scale keeps the model visible.
  if (!(s > 0)) s = zoomMultiplier_ * baseScaleMultiplier;
  // Only the height is exaggerated, so the footprint keeps its fitted size.
  transform().SetLocalScale({s, s * exageracionAltura, s});
}

// Takes the smaller of the two fits so that neither side exceeds its limit before the adjustment.
// For a 10 by 20 model, limits of 30 m and 40 m and 0.5 units per metre, the terms are 1.5 and
// 1.0, giving 1.0.
float GeoAnchoredBuilding::EscalaReal(engine::Vector3 modelSize, float giroFachadaModelo, float anchoMetros,
                                      float fondoMetros, float ajuste, float unitsPerMeter) {
  // An even number of quarter turns means the facade runs along X. At 90 the side is 1, so the
  // facade length is read from Z; 45 gives 0.5, which rounds to 0.
  const long side = std::lround(std::nearbyint(giroFachadaModelo / 90.0f));  // halves to the even side
  const bool facadeAlongX = side % 2 == 0;
  const float facadeSize = facadeAlongX ? modelSize.x : modelSize.z;
  const float depthSize = facadeAlongX ? modelSize.z : modelSize.x;
  float s = std::numeric_limits<float>::infinity();
  if (anchoMetros > 0 && facadeSize > 0.0001f) s = std::min(s, anchoMetros * unitsPerMeter / facadeSize);
  if (fondoMetros > 0 && depthSize > 0.0001f) s = std::min(s, fondoMetros * unitsPerMeter / depthSize);
  // Still infinite when neither side gave a term; the 0 tells the caller to use the relative
  // scale.
  if (!std::isfinite(s)) return 0;
  return ajuste * s;
}

void GeoAnchoredBuilding::MeasureModel() {
  engine::Transform& self = transform();
  bool any = false;
  engine::Bounds box;
  for (engine::Renderer* r : gameObject().GetComponentsInChildren<engine::Renderer>(true)) {
    if (!CountsForModel(*r)) continue;
    const engine::Transform& rt = r->transform();
    const engine::Bounds local = r->localBounds();
    for (const engine::Vector3& corner : local.corners()) {
      // Going through world space into the building's own space cancels its current scale and
      // rotation, so the size does not depend on the zoom at measuring time.
      const engine::Vector3 p = self.InverseTransformPoint(rt.TransformPoint(corner));
      // The first corner seeds the box; starting from a default box could wrongly include the
      // local origin.
      if (!any) {
        box = engine::Bounds::FromMinMax(p, p);
        any = true;
      } else {
        box.Encapsulate(p);
      }
    }
  }
  // The flag stays clear, so the next fixed placing tries again.
  if (!any) return;
  modelLocalSize_ = box.size();
  hasModelSize_ = true;
}

}  // namespace kemu
