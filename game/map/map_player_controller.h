#pragma once
// The avatar that walks on the map. It lives on the map object (next to the
// map view and the tile-set control) and, every frame after the ordinary
// updates, turns the last published GPS position into where the avatar is
// drawn: snapped to the nearest known street (through the route guide's
// snapper when one is installed), pushed out of the landmark buildings'
// footprint boxes, smoothed with a speed cap (jumping across large gaps),
// followed by the map's centre, scaled for the zoom, turned toward its walking
// direction, with its run animation flag.
//
// Positions, per frame:
//   raw (last publication) -> logical (street snap) -> pushed (buildings) -> shown (smoothed)

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"

namespace engine {
class Animator;
class BoxCollider;
class GameObject;
class MapView;
class TileSetControl;
class Transform;
}  // namespace engine

namespace kemu {

class GeoAnchoredBuilding;
class GPSLocationService;

class MapPlayerController : public engine::Component {
 public:
  // (lat, lon, sticky edge in/out) -> snapped (lat, lon) and distance in metres; false when no
  // street is near. The route guide installs its TrySnapGeoToStreet here while it exists.
  using StreetSnapper =
      std::function<bool(double lat, double lon, int& stickyEdge, double& sLat, double& sLon, float& distMeters)>;

  struct Footprint {
    engine::Ref<GeoAnchoredBuilding> anchor;
    engine::Ref<engine::BoxCollider> box;
  };
  // A footprint box in the frame's local metres (x east, y north, origin at the snapped position).
  struct Obb {
    const engine::BoxCollider* box = nullptr;
    engine::ObjectId boxId = 0;  // the box's object: ids are never reused, addresses are
    engine::Vector2 c;           // centre
    engine::Vector2 ax, az;      // unit vectors of the box's local x and z axes
    float hx = 0, hz = 0;        // half extents along ax and az, clearance margin included
  };

  static constexpr double MetersPerDegLat = 111320.0;

  // The scene's avatar controller, or nullptr once it is destroyed.
  static MapPlayerController* Instance();
  // True while the instance is active and enabled and follows the player:
  // the map set-up then leaves the map's centre to the avatar.
  static bool ControlsMapCenter();

  // The street snapper slot, one per process; Clear only empties it while it
  // still holds that owner's snapper.
  static void SetStreetSnapper(const void* owner, StreetSnapper snapper);
  static void ClearStreetSnapper(const void* owner);
  // Start hook (subsystem registration): no snapper.
  static void ResetStatics();

  // --- editor-set ---------------------------------------------------------
  engine::Transform* playerTransform = nullptr;  // the avatar's root; unset: the object tagged "Player"
  float initialZoom = 20;                        // the map view's zoom at start
  float unidadesPorMetroReferencia = 1.41f;      // handed to MapZoomScaleReference.Configure at creation
  bool followPlayer = true;                      // keep the map centred on the avatar
  float playerHeightOffset = 0;                  // world height of the avatar
  float smoothTime = 0.45f;                      // seconds for the shown position to catch up
  float maxVisibleSpeed = 25;                    // metres per second while smoothing
  float teleportDistanceMeters = 60;             // beyond this gap the avatar jumps
  float buildingClearanceMargin = 3;             // world units at the reference scale
  bool neverInsideBuildings = true;              // hard rule; false: the bounded push
  float maxBuildingPushUnits = 8;                // bounded push: largest push, units at the reference scale
  float buildingPushFadeUnits = 10;              // bounded push: fade length beyond the largest push, units
  bool faceWalkingDirection = true;
  float minMoveForHeadingMeters = 1.5f;  // movement before a new direction is taken
  float turnSpeedDegrees = 360;          // degrees per second
  float modelYawOffset = 0;              // degrees added to the walking direction
  bool snapToStreets = true;
  float velocidadParaCorrer = 0.45f;          // m/s from which the avatar runs
  float segundosParaFrenar = 0.6f;            // seconds of being slower before it idles
  std::string parametroCorrer = "IsRunning";  // boolean parameter of the avatar's animator

  // --- read-outs -----------------------------------------------------------
  // The street-snapped position; false (with the stored values) before the first shown position.
  bool TryGetLogicalGeo(double& lat, double& lon) const;
  // Where the avatar is drawn; false before it exists.
  bool TryGetDisplayedGeo(double& lat, double& lon) const;
  bool hasFirstFix() const { return hasFirstFix_; }
  engine::Vector2 shownVelocity() const { return shownVelocity_; }  // m/s east, north
  bool corriendo() const { return nubaroPlayerCorriendo; }

  // GPSLocationService.OnLocationUpdated: every publication counts, fallbacks too.
  void OnLocationUpdated(float lat, float lon);

  // Building resolution on boxes in local metres around the origin.
  // Hard rule: the best exit, or zero when none qualifies; `prev` weighs the
  // previous output (hasPrev).
  static engine::Vector2 ResolverReglaDura(const std::vector<Obb>& obbs, bool hasPrev, engine::Vector2 prev,
                                           std::vector<engine::Vector2>& candidates);
  // Bounded push: the summed push of every box holding the origin. `stickyAxis`
  // remembers per box the axis chosen (0 x, 1 z).
  static engine::Vector2 ResolverEmpujeAcotado(const std::vector<Obb>& obbs, float maxPushMeters, float fadeMeters,
                                               std::map<engine::ObjectId, int>& stickyAxis);

  int executionOrder() const override { return -50; }

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Transform* Player() const;
  void SnapToStreet(double& lat, double& lon);
  void ResolveBuildings(double& lat, double& lon);
  void RefreshFootprints();
  bool BuildObbs(double lat, double lon, float unitsPerMeter);
  void Smooth(double lat, double lon, float dt);
  void FollowAndPlace();
  void UpdateHeading(float dt, bool dialogue);
  void UpdateRunAnimation(bool dialogue);
  void Unsubscribe();

  engine::Ref<engine::MapView> map_;
  engine::Ref<engine::TileSetControl> tileSet_;
  engine::Ref<engine::GameObject> player_;  // playerTransform's object
  engine::Ref<GPSLocationService> gps_;
  std::uint64_t gpsListener_ = 0;
  bool failed_ = false;

  double rawLat = 0, rawLon = 0;
  bool hasFirstFix_ = false;
  double logicalLat = 0, logicalLon = 0;
  double shownLat = 0, shownLon = 0;
  bool hasShown = false;
  engine::Vector2 shownVelocity_;
  int stickyStreetEdge = -1;
  float basePlayerScale = -1;
  double headingAnchorLat = 0, headingAnchorLon = 0;
  bool hasHeadingAnchor = false;
  float targetYaw = 0;
  bool hasTargetYaw = false;
  std::vector<Footprint> footprints;
  std::map<engine::ObjectId, int> stickyPushAxis;  // per box object; only boxes holding the avatar
  double nextBuildingRefresh = -1;
  engine::Ref<engine::Animator> nubaroPlayerAnimator;
  bool nubaroPlayerAnimBuscado = false;
  bool nubaroPlayerTieneParam = false;
  bool nubaroPlayerCorriendo = false;
  double nubaroPlayerQuietoDesde = -1;
  std::vector<Obb> obbs;
  std::vector<engine::Vector2> candidates;
  bool hasPrevPush = false;
  double prevPushedLat = 0, prevPushedLon = 0;
};

}  // namespace kemu
