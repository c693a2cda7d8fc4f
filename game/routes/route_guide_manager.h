#pragma once
// The route guide of the map scene: one target building, a walking route to
// it followed every frame (trimmed at the player, off-route detection and
// re-routing with paced retries), arrival, the service zone with its notice,
// the street caches and graphs, and the street snapping the avatar uses.
//
// States: idle (IsRouteActive false) -> StartRoute -> active: following a
// route, calculating (a routing-service request in flight) or outside the
// service zone (route cleared, notice shown once per spell). Arrival,
// StopRoute and SetTarget return to idle; the adopted route stays in memory.
//
// The guide is a thin component over plain parts, each with its own header:
//   RouteFollower      the adopted route, its read-outs, the visible part, deviation
//   RouteStrategy      local routes (baked network, rejoin, baked leg, merged A*)
//   RouteFailover      the failure sequence, last good and base routes
//   OrsRequestRoutine  the one routing-service request
//   ServiceZone        the zone's hysteresis and its notice
//   StreetGraphSet     street data, caches, the four graphs and snapping
//   RouteDrawing       the drawn line, arrow and marker
// Scenes set `settings` (one record, nested by part) before the guide is
// created; the avatar, building anchors and host characters are reached
// through `scene`, plain functions the map scene wires (unset = absent).
//
// Times are unscaled seconds. Main thread only. Update order 100: the loop
// runs after the default-order components (the avatar has moved).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/routes/ors_request_routine.h"
#include "game/routes/route_drawing.h"
#include "game/routes/route_failover.h"
#include "game/routes/route_follower.h"
#include "game/routes/route_guide_settings.h"
#include "game/routes/service_zone.h"
#include "game/routes/street_graph_set.h"

namespace engine {
class GameObject;
class MapView;
class TileSetControl;
class Transform;
}  // namespace engine

namespace kemu {

class GPSLocationService;
class RouteHostCharacter;

// A building's geographic anchor, as its anchoring component reports it.
struct RouteGuideBuildingAnchor {
  bool hasGeo = false;      // a position is known
  double lat = 0, lon = 0;  // degrees
  bool isFixed = false;     // anchored at its real location
  float unitsPerMeter = 0;  // world units per metre of the anchor; 0 = unknown
};

// The avatar and building services the guide reads; unset = absent.
struct RouteGuideScenePort {
  std::function<bool(double& lat, double& lon)> avatarLogicalGeo;    // street-snapped position
  std::function<bool(double& lat, double& lon)> avatarDisplayedGeo;  // drawn position
  std::function<std::optional<RouteGuideBuildingAnchor>(engine::GameObject& building)> buildingAnchor;
  // The world position of the building's visible host character, brought up
  // to date; none when the building has no such host.
  std::function<std::optional<engine::Vector3>(engine::GameObject& building)> hostPosition;
};

class RouteGuideManager : public engine::Component {
 public:
  static constexpr int MaxConsecutiveFailuresBeforeFallback = RouteFailover::MaxConsecutiveFailuresBeforeFallback;
  static constexpr const char* CachedStreetPrefsKey = RouteCacheKeys::CachedStreetPrefsKey;
  static constexpr const char* CachedNamedStreetsPrefsKey = RouteCacheKeys::CachedNamedStreetsPrefsKey;
  static constexpr const char* CachedAreaStreetsPrefsKey = RouteCacheKeys::CachedAreaStreetsPrefsKey;
  static constexpr const char* RouteCachePrefsPrefix = RouteCacheKeys::RouteCachePrefsPrefix;
  // Map zoom at which world-unit sizes (such as arrivalDistance) are authored,
  // used when the scene has no map set-up to ask.
  static constexpr float ZoomDeReferenciaPorDefecto = 20;

  // The scene's guide, or nullptr (found by type).
  static RouteGuideManager* Find();

  int executionOrder() const override { return 100; }

  // --- editor-set ------------------------------------------------------------
  engine::Ref<engine::GameObject> targetBuilding;  // the building the route leads to; none
  RouteGuideSettings settings;
  RouteGuideScenePort scene;

  // --- events ------------------------------------------------------------------
  engine::Event<> OnRouteReachedTarget;
  engine::Event<> OnRouteCalculated;
  engine::Event<std::string> OnRouteError;              // localized message
  engine::Event<std::string> OnConnectivityTestResult;  // the connectivity test's progress and report
  engine::Event<bool> OnZonaDeServicioCambio;           // true: back inside; false: left the zone

  // --- guidance ----------------------------------------------------------------
  void StartRoute();
  void StopRoute();
  void SetTarget(engine::Transform* newTarget);
  // Starts the routing connectivity test; its notice and report arrive
  // through OnConnectivityTestResult.
  void RunConnectivityTest();

  // --- service zone -----------------------------------------------------------
  bool EnZonaDeServicio(float& kmAlCentro, bool& sinGps);
  void MostrarAvisoFueraDeZona(float kmAlCentro);
  void AbrirGoogleMapsAlDestino();
  bool BloqueadoPorZona();

  // --- routing (the decisions come from RouteStrategy and RouteFailover) ------
  void RequestRoute();
  bool TryApplyLocalRoute(RouteSource source);
  bool TryApplyNetworkRoute(RouteSource source);
  void RequestOrsRoute();
  float CurrentRetryDelay() const;
  float MinSecondsBetweenOrsRequestsNow();

  // --- street data, caches and graphs -----------------------------------------
  void LoadCachedRoute() { streets_.LoadCachedRoute(); }
  void LoadCachedNamedStreetPolylines() { streets_.LoadCachedNamedStreetPolylines(); }
  void LoadCachedAreaStreetPolylines() { streets_.LoadCachedAreaStreetPolylines(); }
  void SaveCachedRoute(const GeoPolyline& points) { streets_.SaveCachedRoute(points); }
  void SaveCachedNamedStreetPolylines(const std::vector<GeoPolyline>& groups);
  void SaveCachedAreaStreetPolylines(const std::vector<GeoPolyline>& groups);
  static std::string RouteCacheKeyFor(double lat, double lon) { return kemu::RouteCacheKeyFor(lat, lon); }
  void SaveRouteCacheForTarget(double lat, double lon, const GeoPolyline& points);
  bool TryLoadRouteCacheForTarget(double lat, double lon, GeoPolyline& points);
  const SignedList<GeoPoint>* TryLoadRouteCacheForTargetCached();
  bool HasRouteCacheForCurrentTarget() const;
  const SignedList<GeoPolyline>* GetBakedGeoLists() { return streets_.GetBakedGeoLists(); }
  ListKey BakedGraphSignature() { return streets_.BakedGraphSignature(); }
  void AddBakedPolylinesToGraph(LocalStreetGraph& graph) { streets_.AddBakedPolylinesToGraph(graph); }
  bool EnsureGraphReference();
  LocalStreetGraph* GetNetworkGraph() { return streets_.GetNetworkGraph(); }
  LocalStreetGraph* GetZoneGraph() { return streets_.GetZoneGraph(); }
  LocalStreetGraph* GetRouteGraph();
  LocalStreetGraph* GetSnapGraph();
  void FetchAreaStreetsIfNeeded(float lat, float lon);

  // --- snapping ---------------------------------------------------------------
  // Street snapping for the avatar: `sticky` is the street it stood on last
  // time (preferred by 4 m); dist -1 and the input back when nothing snaps.
  bool TrySnapGeoToStreet(double lat, double lon, StickyEdge& sticky, double& sLat, double& sLon, float& distMeters);
  bool TrySnapWorldToNetwork(engine::Vector3 world, engine::Vector3& snapped);
  engine::Vector3 SnapPositionToRoute(engine::Vector3 world, std::string& debugInfo);
  engine::Vector3 SnapPositionToRoute(engine::Vector3 world);

  // --- positions and world -----------------------------------------------------
  bool TryGetPlayerGeo(double& lat, double& lon);
  bool TryGetRawGpsGeo(double& lat, double& lon);
  bool TryGetDisplayedGeo(double& lat, double& lon);
  bool TryGetTargetGeo(double& lat, double& lon) const;
  static float HaversineMeters(double lat1, double lon1, double lat2, double lon2);
  std::vector<engine::Vector3> ProjectGeoPointsToWorld(std::span<const GeoPoint> points) const;
  // The same into `out`, whose storage is kept.
  void ProjectGeoPointsToWorld(std::span<const GeoPoint> points, std::vector<engine::Vector3>& out) const;
  void SetVisible(bool visible);
  engine::Vector3 ResolveArrivalWorldPosition(engine::GameObject* building);
  // The first host, in hierarchy order among the building and its active
  // descendants, that hosts this building and is active; nullptr for none.
  static RouteHostCharacter* FindHostFor(engine::GameObject* building);
  // World units per metre at (lat, lon) at the current zoom; 0 without the map.
  float ComputeCurrentUnitsPerMeter(double lat, double lon) const;

  // --- route following ----------------------------------------------------------
  static RouteFollower::RouteMatch DistanceToRouteMeters(std::span<const GeoPoint> route, double lat, double lon,
                                                         int minSeg);
  static RouteFollower::RouteMatch NearestRouteSegment(std::span<const GeoPoint> route, double lat, double lon,
                                                       int progress);
  std::vector<GeoPoint> BuildVisibleRoute();

  // --- read-outs ------------------------------------------------------------------
  bool IsRouteActive() const { return isRouteActive_; }
  bool IsCalculating() const { return ors_.IsCalculating(); }
  float LastRouteDistanceMeters() const { return follow_.LastRouteDistanceMeters(); }
  float LastRouteDurationSeconds() const { return follow_.LastRouteDurationSeconds(); }
  bool LastRouteUsedFallback() const { return follow_.LastRouteUsedFallback(); }
  RouteSource LastRouteSource() const { return follow_.LastRouteSource(); }
  RouteFailureKind LastRouteFailureKind() const { return ors_.LastRouteFailureKind; }
  int OrsRequestsToday() const;
  bool FueraDeZonaDeServicio() const { return zone_.FueraDeZona(); }
  std::span<const GeoPoint> RouteGeoPointsReadOnly() const { return follow_.routeGeoPoints(); }
  std::string LastErrorDetail() const;
  float GetRouteDistanceMeters() const { return follow_.GetRouteDistanceMeters(); }
  float GetRouteDurationSeconds() const { return follow_.GetRouteDurationSeconds(); }
  bool TryGetRouteHeading(float aheadMeters, double& fromLat, double& fromLon, double& toLat, double& toLon) const;
  // The drawn route; null for a duplicate guide.
  const RouteDrawing* drawing() const { return drawing_.get(); }

  // --- run-time fields, read-only ---------------------------------------------------
  int routeProgressSegment() const { return follow_.routeProgressSegment(); }
  double deviationSince() const { return follow_.deviationSince(); }
  double lastLocalRouteAttempt() const { return lastLocalRouteAttempt_; }
  float lastDeviationMeters() const { return follow_.lastDeviationMeters(); }
  float remainingRouteMeters() const { return follow_.remainingRouteMeters(); }
  const std::optional<GeoPolyline>& lastVisibleRoute() const { return follow_.lastVisibleRoute(); }
  double lastRecalcTime() const { return ors_.lastRecalcTime; }
  int consecutiveRouteFailures() const { return failover_.consecutiveRouteFailures; }
  const GeoPolyline& lastGoodRouteGeoPoints() const { return failover_.lastGoodRouteGeoPoints.items; }
  const GeoPolyline& baseRouteGeo() const { return failover_.baseRouteGeo; }
  const SignedList<GeoPoint>& cachedStreetGeoPoints() const { return streets_.cachedStreetGeoPoints(); }
  const SignedList<GeoPolyline>& namedStreetPolylines() const { return streets_.namedStreetPolylines(); }
  const SignedList<GeoPolyline>& cachedNamedStreetPolylines() const { return streets_.cachedNamedStreetPolylines(); }
  const std::vector<GeoPolyline>& AreaStreetPolylines() const { return streets_.AreaStreetPolylines(); }
  bool graphRefSet() const { return streets_.graphRefSet(); }
  bool rutaOcultaPorDialogo() const { return rutaOcultaPorDialogo_; }
  const std::shared_ptr<KemuModalKit::Handle>& avisoZona() const { return zone_.avisoZona(); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  double Now() const;
  engine::Transform* PlayerTransform() const;
  std::optional<GeoPoint> PlayerGeo();
  std::optional<GeoPoint> RawGpsGeo();
  std::optional<GeoPoint> DisplayedGeo();
  std::optional<GeoPoint> TargetGeo() const;
  // What the route and snap graphs take from the route on screen.
  StreetGraphContext GraphContext();
  // World units per metre at `lat` at the zoom world-unit sizes are authored for.
  float ReferenceUnitsPerMeter(double lat) const;

  // GPS handlers.
  void OnGpsForTargetGeo(float lat, float lon);
  void RetryRouteAsSoonAsRealFix(float lat, float lon);
  void SubscribeGps();
  void UnsubscribeGps();
  void ConnectMapScene();
  void DisconnectMapScene();

  // Target and arrival point.
  void LatchTargetGeoFromArrivalPoint();
  void TryLatchTargetGeoFromAnchor();
  std::optional<RouteGuideBuildingAnchor> AnchorOf(engine::GameObject* building) const;

  // Routing.
  RouteStrategyInputs StrategyInputs();
  void OnOrsRouteDone(const OrsRouteOutcome& outcome);
  // Puts a decision on screen: route, read-outs, drawing, detail line, events.
  void Apply(const RouteDecision& decision);

  // The loop.
  void UpdateLiveDiagnostic();
  void UpdateDialogueHiding();
  // Trims the route at the player and draws it; draws nothing new when
  // neither the route, the player, the view nor the scene it is drawn in moved.
  void DrawVisibleRoute(const RouteDrawingContext& ctx);
  void CheckArrival();
  bool PlayerWithinArrivalRadius(engine::Vector3 arrival);
  void MaybeRecalculate();
  float DeviationThresholdMeters();

  // Service zone.
  bool RevisarZonaDeServicio();
  void EntrarFueraDeZona(float km);
  void SalirDeFueraDeZona();
  // The position the zone is tested at: the raw fix, else the player's.
  std::optional<GeoPoint> ZonePosition();
  std::function<void()> AbrirMapaCallback();

  // Drawing.
  RouteDrawingContext DrawingContext();
  void DrawRoute(const std::vector<engine::Vector3>& worldPoints);
  void DrawRoute(const std::vector<engine::Vector3>& worldPoints, const RouteDrawingContext& ctx);
  // What the drawn route was last made from, besides the visible route itself.
  struct DrawnRouteKey {
    double viewLon = 0, viewLat = 0, viewZoom = 0;
    engine::Vector3 mapPosition, mapScale, avatar, camera;
    engine::Quaternion mapRotation;
    std::optional<engine::Vector3> arrival;
    std::optional<GeoPoint> gps;
    float avatarRadius = 0;
    GeoPoint routeStart;  // where the line's width is measured
    bool operator==(const DrawnRouteKey&) const = default;
  };
  DrawnRouteKey DrawnRouteKeyNow(const RouteDrawingContext& ctx);

  // The parts.
  RouteFollower follow_;
  RouteFailover failover_;
  OrsRequestRoutine ors_;
  ServiceZone zone_{settings.zone};
  StreetGraphSet streets_{settings.strategy, settings.overpass};
  std::unique_ptr<RouteDrawing> drawing_;

  // Scene objects (weak).
  engine::Ref<engine::GameObject> playerTransform_;  // the avatar: the object tagged "Player"
  engine::Ref<engine::TileSetControl> tileSet_;      // on the object tagged "Map"
  engine::Ref<engine::MapView> mapRef_;              // on the object tagged "Map"
  engine::Ref<GPSLocationService> gps_;              // GPSLocationService::Instance()

  // Run-time state.
  bool isRouteActive_ = false;
  GeoPoint target_;                // latched destination
  bool hasTargetGeo_ = false;      // a destination is latched
  bool didAutoSeedCache_ = false;  // the one background seeding request was made
  double lastLocalRouteAttempt_ = -999;
  bool lastRequestHadPlayerGeo_ = false;           // the last routing-service request knew where the player was
  std::vector<engine::Vector3> routeWorldPoints_;  // the visible route projected to the world
  bool rutaOcultaPorDialogo_ = false;              // the line is hidden because a dialogue runs
  bool lineShown_ = false;                         // the line is shown now (visible and not hidden by a dialogue)
  std::string baseErrorDetail_;
  std::string liveSnapDebug_;
  std::string liveSnapDetail_;  // the snap part of liveSnapDebug, kept for its storage
  double lastLiveDiagTime_ = 0;
  std::optional<DrawnRouteKey> drawnRouteKey_;  // none: the line must be drawn again
  bool duplicate_ = false;
  StickyEdge avatarSticky_;  // the avatar's last street, for its snapping
  engine::ListenerId gpsTargetListener_ = 0, gpsAreaListener_ = 0, gpsRetryListener_ = 0;
  engine::ListenerId zoomListener_ = 0;
  // The assets the last StrategyInputs points at, held while it is in use.
  std::shared_ptr<const BakedStreetNetworkData> strategyNetwork_;
  std::shared_ptr<const BakedRouteLegs> strategyLegs_;
};

}  // namespace kemu
