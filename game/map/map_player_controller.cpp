/*
 * Keeps the avatar's geographic position and drives its transform, the map centre and the run flag
 * from it. The GPS listener only stores the newest fix; the work happens in LateUpdate, which
 * passes one lat/lon pair through the street snapper and the building resolver and then lets
 * Smooth move the shown position toward it. Placement, heading and animation read only that shown
 * position and its velocity, so Smooth has to run before them. Awake finds the map parts and the
 * avatar, and Start subscribes or switches the component off. The street snapper sits in
 * process-wide variables, outside any instance.
 */
#include "game/map/map_player_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "game/core/scene_singleton.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/map/gps_location_service.h"
#include "game/map/map_geo_metrics.h"
#include "game/map/map_zoom_scale_reference.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<MapPlayerController>;
// The owner is kept only as an address to compare with; nothing here reads through it.
const void* g_snapperOwner = nullptr;
MapPlayerController::StreetSnapper g_snapper;

// A scene without a dialogue manager counts as having no dialogue.
bool DialogueActive() {
  DialogueManager* d = DialogueManager::Instance();
  return d && d->IsDialogueActive();
}

// Critically damped smoothing of the vector from 0 toward `target` (the game
// engines' smooth-damp step), with the speed cap on the distance covered.
engine::Vector2 SmoothDampStep(engine::Vector2 target, engine::Vector2& velocity, float smoothTime, float maxSpeed,
                               float dt) {
  // Divides by smoothTime, which must be above zero; Smooth passes at least 0.01.
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  engine::Vector2 change = -target;
  // The cap works by shortening the gap: at 25 m/s and 0.45 s, a target 40 m away is treated as
  // one 11.25 m away in the same direction.
  const float maxChange = maxSpeed * smoothTime;
  if (change.magnitude() > maxChange) change = change.normalized() * maxChange;
  const engine::Vector2 clampedTarget = -change;
  const engine::Vector2 temp = (velocity + change * omega) * dt;
  velocity = (velocity - temp * omega) * e;
  engine::Vector2 step = clampedTarget + (change + temp) * e;
  // A positive dot product means the step went past the target. It then ends exactly there with
  // zero velocity, so the avatar doesn't swing back and forth around it.
  if (engine::Vector2::Dot(target, step - target) > 0) {
    step = target;
    velocity = {};
  }
  return step;
}

}  // namespace

MapPlayerController* MapPlayerController::Instance() { return Singleton::Instance(); }

bool MapPlayerController::ControlsMapCenter() {
  MapPlayerController* p = Instance();
  return p && p->isActiveAndEnabled() && p->followPlayer;
}

// The latest caller wins: an earlier owner's snapper is replaced without notice.
void MapPlayerController::SetStreetSnapper(const void* owner, StreetSnapper snapper) {
  g_snapperOwner = owner;
  g_snapper = std::move(snapper);
}

void MapPlayerController::ClearStreetSnapper(const void* owner) {
  // If B installed its snapper before A got to clear its own, A's late call must not remove B's.
  if (g_snapperOwner != owner) return;
  g_snapperOwner = nullptr;
  g_snapper = nullptr;
}

void MapPlayerController::ResetStatics() {
  g_snapperOwner = nullptr;
  g_snapper = nullptr;
}

// --- lifecycle ---------------------------------------------------------------------------

void MapPlayerController::Awake() {
  Singleton::Claim(*this, SecondInstance::TakesOver);
  // This reference scale is later the divisor in FollowAndPlace and in the building code, so it is
  // set before any frame is processed.
  MapZoomScaleReference::Configure(unidadesPorMetroReferencia);
  map_.Reset(gameObject().GetComponent<engine::MapView>());
  tileSet_.Reset(gameObject().GetComponent<engine::TileSetControl>());
  if (playerTransform) {
    player_.Reset(&playerTransform->gameObject());
  } else if (engine::GameObject* tagged = gameObject().engine().FindWithTag("Player")) {
    player_.Reset(tagged);
  } else {
    engine::Log::Error("[MapPlayerController] Ningun objeto lleva la etiqueta \"Player\": el avatar no se dibuja.");
  }
}

void MapPlayerController::Start() {
  GPSLocationService* gps = GPSLocationService::Instance();
  if (!map_ || !tileSet_ || !gps) {
    engine::Log::Warning(std::string("[MapPlayerController] Falta ") +
                         (!map_       ? "la vista del mapa"
                          : !tileSet_ ? "el control del tile-set"
                                      : "GPSLocationService") +
                         " en la escena: el avatar queda desactivado.");
    // The flag backs up the disabling: if something enables the component again, LateUpdate still
    // returns at once.
    failed_ = true;
    SetEnabled(false);
    return;
  }
  map_->SetZoom(initialZoom);
  gps_.Reset(gps);
  gpsListener_ = gps->OnLocationUpdated.Subscribe([this](float lat, float lon) { OnLocationUpdated(lat, lon); });
}

void MapPlayerController::OnDestroy() {
  Unsubscribe();
  Singleton::Release(*this);
}

// The listener captures this object, so it has to be removed before the object goes. When Start
// gave up, gps_ is empty and there is nothing to remove.
void MapPlayerController::Unsubscribe() {
  if (GPSLocationService* gps = gps_.get()) gps->OnLocationUpdated.Unsubscribe(gpsListener_);
  gpsListener_ = 0;
  gps_.Reset();
}

// Only stores the values, so several publications between two frames collapse into the last one.
void MapPlayerController::OnLocationUpdated(float lat, float lon) {
  hasFirstFix_ = true;
  rawLat = lat;
  rawLon = lon;
}

engine::Transform* MapPlayerController::Player() const {
  engine::GameObject* p = player_.get();
  return p ? &p->transform() : nullptr;
}

bool MapPlayerController::TryGetLogicalGeo(double& lat, double& lon) const {
  lat = logicalLat;
  lon = logicalLon;
  return hasShown;
}

bool MapPlayerController::TryGetDisplayedGeo(double& lat, double& lon) const {
  lat = shownLat;
  lon = shownLon;
  return hasShown;
}

// --- per frame ------------------------------------------------------------------------------

void MapPlayerController::LateUpdate() {
  // Before the first fix the raw position is still 0, 0, and the avatar must not be drawn there.
  if (failed_ || !hasFirstFix_ || !Player() || !tileSet_) return;
  const float dt = static_cast<float>(engine::Time::unscaledDeltaTime());
  double lat = rawLat, lon = rawLon;
  SnapToStreet(lat, lon);
  // Copied before the building push, so the logical position stays on the street even while the
  // avatar is drawn beside a building.
  logicalLat = lat;
  logicalLon = lon;
  ResolveBuildings(lat, lon);
  Smooth(lat, lon, dt);
  FollowAndPlace();
  const bool dialogue = DialogueActive();
  UpdateHeading(dt, dialogue);
  UpdateRunAnimation(dialogue);
}

void MapPlayerController::SnapToStreet(double& lat, double& lon) {
  if (!snapToStreets || !g_snapper) return;
  // The snapper writes to copies, so a refusal or a non-finite result leaves the incoming position
  // as it was. The sticky edge is handed over directly and carries the snapper's choice from frame
  // to frame.
  double sLat = lat, sLon = lon;
  float dist = -1;
  if (g_snapper(lat, lon, stickyStreetEdge, sLat, sLon, dist) && std::isfinite(sLat) && std::isfinite(sLon)) {
    lat = sLat;
    lon = sLon;
  }
}

void MapPlayerController::Smooth(double lat, double lon, float dt) {
  // The first position is taken over whole; smoothing it would make the avatar glide in from 0, 0.
  if (!hasShown) {
    shownLat = lat;
    shownLon = lon;
    shownVelocity_ = {};
    hasShown = true;
    return;
  }
  const MetrosEN gap = MapGeoMetrics::OffsetMeters(shownLat, shownLon, lat, lon);
  const engine::Vector2 d{static_cast<float>(gap.east), static_cast<float>(gap.north)};
  if (std::hypot(gap.east, gap.north) > teleportDistanceMeters) {
    shownLat = lat;
    shownLon = lon;
    // Without dropping the anchor, the jump itself would count as walking and turn the avatar
    // along it.
    hasHeadingAnchor = false;
    shownVelocity_ = {};
    return;
  }
  const engine::Vector2 step = SmoothDampStep(d, shownVelocity_, std::max(0.01f, smoothTime), maxVisibleSpeed, dt);
  MapGeoMetrics::MoveMeters(shownLat, shownLon, step.x, step.y);
}

void MapPlayerController::FollowAndPlace() {
  engine::MapView* view = map_.get();
  if (followPlayer && view) {
    const engine::GeoPoint c = view->center();
    const MetrosEN off = MapGeoMetrics::OffsetMeters(shownLat, shownLon, c.lat, c.lon);
    // The limit is in square metres: 0.0001 is a distance of 1 cm, below which the map centre is
    // left alone.
    if (off.east * off.east + off.north * off.north > 0.0001) view->SetCenter(shownLon, shownLat);
  }
  engine::Transform& player = *Player();
  const engine::TileSetControl& tiles = *tileSet_;
  engine::Vector3 world = tiles.GeoToWorld(shownLon, shownLat);
  world.y = playerHeightOffset;
  player.SetPosition(world);
  const float u = MapGeoMetrics::UnitsPerMeterNorth(tiles, shownLat, shownLon);
  if (u > 0.0001f) {
    // Read once, before the first scaling; a negative value means not read yet. Reading it again
    // later would multiply the zoom ratio into an already scaled size.
    if (basePlayerScale < 0) basePlayerScale = player.localScale().x;
    const float ratio = std::clamp(u / MapZoomScaleReference::ReferenceUnitsPerMeter(), 0.01f, 100.0f);
    const float s = basePlayerScale * ratio;
    player.SetLocalScale({s, s, s});
  }
}

void MapPlayerController::UpdateHeading(float dt, bool dialogue) {
  engine::Transform* player = Player();
  if (!faceWalkingDirection || !player) return;
  if (dialogue) {
    // Movement during a dialogue sets no new direction, but a turn already under way still
    // finishes below.
    hasHeadingAnchor = false;
  } else if (!hasHeadingAnchor) {
    headingAnchorLat = shownLat;
    headingAnchorLon = shownLon;
    hasHeadingAnchor = true;
  } else {
    // Measured from the anchor and not from the last frame, so slow walking adds up: at 0.4 m per
    // frame the fourth frame reaches 1.6 m and passes the 1.5 m threshold.
    const MetrosEN move = MapGeoMetrics::OffsetMeters(headingAnchorLat, headingAnchorLon, shownLat, shownLon);
    if (std::hypot(move.east, move.north) >= minMoveForHeadingMeters) {
      const engine::TileSetControl& tiles = *tileSet_;
      engine::Vector3 dir = MapGeoMetrics::WorldMeterEast(tiles, shownLat, shownLon) * static_cast<float>(move.east) +
                            MapGeoMetrics::WorldMeterNorth(tiles, shownLat, shownLon) * static_cast<float>(move.north);
      dir.y = 0;
      if (dir.sqrMagnitude() > 0.000001f) {
        // With x first and z second, yaw 0 faces +z and 90 faces +x.
        targetYaw = std::atan2(dir.x, dir.z) * engine::kRad2Deg + modelYawOffset;
        hasTargetYaw = true;
      }
      headingAnchorLat = shownLat;
      headingAnchorLon = shownLon;
    }
  }
  if (!hasTargetYaw) return;
  const engine::Quaternion target = engine::Quaternion::Euler(0, targetYaw, 0);
  const engine::Quaternion current = player->rotation();
  const float remaining = engine::Quaternion::Angle(current, target);
  // Close enough to finish exactly, which also keeps the division below away from zero.
  if (remaining < 0.16f) {
    player->SetRotation(target);
    return;
  }
  // Turns the fraction of the remaining angle that gives a constant speed: at 360 degrees/s, a
  // 0.02 s frame allows 7.2 degrees, so with 90 left t is 0.08.
  const float t = std::min(1.0f, turnSpeedDegrees * dt / remaining);
  player->SetRotation(engine::Quaternion::Slerp(current, target, t));
}

void MapPlayerController::UpdateRunAnimation(bool dialogue) {
  if (!nubaroPlayerAnimBuscado) {
    // Set before the search, so it runs once even if it finds nothing; an animator added later
    // isn't picked up.
    nubaroPlayerAnimBuscado = true;
    if (engine::Transform* player = Player()) {
      if (auto* a = player->gameObject().GetComponentInChildren<engine::Animator>(true)) {
        nubaroPlayerAnimator.Reset(a);
        nubaroPlayerTieneParam = a->HasParameter(parametroCorrer, engine::AnimatorParameterType::Bool);
      }
    }
  }
  engine::Animator* animator = nubaroPlayerAnimator.get();
  if (!animator || !nubaroPlayerTieneParam) return;
  const double now = engine::Time::unscaledTime();
  // A dialogue stops the run at once, without the braking delay.
  if (dialogue) {
    nubaroPlayerCorriendo = false;
    nubaroPlayerQuietoDesde = -1;
  } else if (shownVelocity_.magnitude() >= velocidadParaCorrer) {
    nubaroPlayerCorriendo = true;
    // Slowing down only starts a clock. The run ends after segundosParaFrenar of unbroken
    // slowness, and one fast frame resets the clock, so short dips in speed don't make the
    // animation flicker.
    nubaroPlayerQuietoDesde = -1;
  } else if (nubaroPlayerCorriendo) {
    if (nubaroPlayerQuietoDesde < 0) nubaroPlayerQuietoDesde = now;
    if (now - nubaroPlayerQuietoDesde >= segundosParaFrenar) {
      nubaroPlayerCorriendo = false;
      nubaroPlayerQuietoDesde = -1;
    }
  }
  animator->SetBool(parametroCorrer, nubaroPlayerCorriendo);
}

}  // namespace kemu
