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
// Times are unscaled seconds. Main thread only. Update order 100: the loop
// runs after the default-order components (the avatar has moved).
//
// The drawn route is a RouteDrawing built under the guide's object from the
// guide's own drawing settings. The avatar, building anchors and host
// characters are reached through `scene`, plain functions the map scene wires;
// an unset one counts as absent.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/routes/local_street_graph.h"
#include "game/routes/ors_request_routine.h"
#include "game/routes/overpass_area_streets.h"
#include "game/routes/route_caches.h"
#include "game/routes/route_drawing.h"
#include "game/routes/route_failover.h"
#include "game/routes/route_geometry.h"
#include "game/routes/route_graph_signature.h"
#include "game/routes/route_guide_settings.h"
#include "game/ui/kemu_modal_kit.h"

namespace engine {
class GameObject;
class MapView;
class TileSetControl;
class Transform;
}  // namespace engine

namespace kemu {

class GPSLocationService;

// A building's geographic anchor, as its anchoring component reports it.
struct RouteGuideBuildingAnchor {
  bool hasGeo = false;       // a position is known
  double lat = 0, lon = 0;   // degrees
  bool isFixed = false;      // anchored at its real location
  float unitsPerMeter = 0;   // world units per metre of the anchor; 0 = unknown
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

  // --- editor-set ---------------------------------------------------------
  engine::Ref<engine::GameObject> targetBuilding;  // the building the route leads to; none
  RouteGuideSettings settings;

  // --- read-outs and run-time state ------------------------------------------
  // The failure sequence and the one routing-service request. Their state is
  // the guide's own under its names (the references below), so there is one
  // copy of each and nothing to keep in step.
  RouteFailover failover;
  OrsRequestRoutine ors;
  int& consecutiveRouteFailures = failover.consecutiveRouteFailures;
  GeoPolyline& lastGoodRouteGeoPoints = failover.lastGoodRouteGeoPoints;  // last route from a real source
  GeoPolyline& baseRouteGeo = failover.baseRouteGeo;  // last routing-service route, base for rejoining; empty none
  double& lastRecalcTime = ors.lastRecalcTime;          // s; start of the last routing-service request
  RouteFailureKind& LastRouteFailureKind = ors.LastRouteFailureKind;
  bool IsCalculating() const { return ors.IsCalculating(); }

  RouteSource LastRouteSource = RouteSource::Ninguna;
  std::optional<LocalStreetGraph> routeGraph, snapGraph;
  // Source lists in order: area, named pieces, cached named pieces, cached
  // street, the target's cached route, baked legs, the last routing-service
  // route (no list unless it is the one on screen).
  GraphSignature<7> routeGraphSig{};
  GraphSignature<2> snapGraphSig{};  // the chosen polyline list, the chosen single polyline
  bool graphRefSet = false;
  double graphRefLat = 0, graphRefLon = 0;
  int routeProgressSegment = 0;     // route segment the displayed position was last matched to
  double deviationSince = -1;       // s; start of the current off-route spell; -1 none
  double lastLocalRouteAttempt = -999;  // s
  float lastDeviationMeters = 0;    // m; the player's last distance from the route


  engine::Ref<engine::GameObject> playerTransform;  // the avatar: the object tagged "Player" (weak, so held by object)
  engine::Ref<engine::TileSetControl> tileSet;     // on the object tagged "Map"
  engine::Ref<GPSLocationService> gps;             // GPSLocationService::Instance()

  std::vector<engine::Vector3> routeWorldPoints;  // the visible route projected to the world
  std::vector<GeoPoint> routeGeoPoints;            // the adopted route in walking order
  double targetLat = 0, targetLon = 0;             // latched destination
  bool hasTargetGeo = false;
  bool didAutoSeedCache = false;                   // the one background seeding request was made
  float remainingRouteMeters = -1;                 // m; length of the visible route; -1 not measured
  std::optional<std::vector<GeoPoint>> lastVisibleRoute;  // the route as last shown
  bool IsRouteActive = false;
  float LastRouteDistanceMeters = -1;   // m
  float LastRouteDurationSeconds = -1;  // s; -1 when the source gives none
  bool LastRouteUsedFallback = false;   // the straight line or the waiting route is drawn
  std::string baseErrorDetail;
  std::string liveSnapDebug;
  double lastLiveDiagTime = 0;
  engine::Ref<engine::MapView> mapRef;  // on the object tagged "Map"

  engine::Event<> OnRouteReachedTarget;
  engine::Event<> OnRouteCalculated;
  engine::Event<std::string> OnRouteError;  // localized message


  SignedList<GeoPoint> cachedStreetGeoPoints;
  SignedList<GeoPolyline> namedStreetPolylines;
  SignedList<GeoPolyline> cachedNamedStreetPolylines;
  OverpassAreaStreets areaStreets{settings.overpass};  // streets downloaded around the player, with their download rules

  bool rutaOcultaPorDialogo = false;  // the line is hidden because a dialogue runs
  engine::Event<std::string> OnConnectivityTestResult;
  // Starts the routing connectivity test; its notice and report arrive
  // through OnConnectivityTestResult.
  void RunConnectivityTest();

  engine::Event<bool> OnZonaDeServicioCambio;          // true: back inside; false: left the zone
  bool fueraDeZona = false;
  double proximaRevisionZona = 0;                      // s
  std::shared_ptr<KemuModalKit::Handle> avisoZona;     // the out-of-zone notice while open
  bool avisoZonaMostrado = false;                      // shown in the current out-of-zone spell

  std::optional<LocalStreetGraph> networkGraph;
  std::optional<LocalStreetGraph> zoneGraph;
  ListKey zoneGraphSig{};
  std::string targetCacheKeyLoaded;
  std::optional<SignedList<GeoPoint>> targetCacheLoaded;
  std::optional<SignedList<GeoPolyline>> bakedGeoLists;
  std::shared_ptr<const BakedRouteLegs> bakedGeoListsSource;

  // --- neighbours ------------------------------------------------------------
  RouteGuideScenePort scene;
  // The drawn route; null for a duplicate guide.
  RouteDrawing* drawing() const { return drawing_.get(); }
  // What the drawing needs of the scene now.
  RouteDrawingContext DrawingContext();

  // --- guidance ------------------------------------------------------------
  void StartRoute();
  void StopRoute();
  void SetTarget(engine::Transform* newTarget);
  engine::Transform* TargetTransform() const;
  engine::Transform* PlayerTransform() const;

  bool EnZonaDeServicio(float& kmAlCentro, bool& sinGps);
  void MostrarAvisoFueraDeZona(float kmAlCentro);
  void AbrirGoogleMapsAlDestino();
  bool FueraDeZonaDeServicio() const { return fueraDeZona; }
  bool BloqueadoPorZona();

  // Street snapping for the avatar: `sticky` is the street it stood on last
  // time (preferred by 4 m); dist -1 and the input back when nothing snaps.
  bool TrySnapGeoToStreet(double lat, double lon, StickyEdge& sticky, double& sLat, double& sLon, float& distMeters);
  bool TrySnapWorldToNetwork(engine::Vector3 world, engine::Vector3& snapped);
  engine::Vector3 SnapPositionToRoute(engine::Vector3 world, std::string& debugInfo);
  engine::Vector3 SnapPositionToRoute(engine::Vector3 world);

  float GetRouteDistanceMeters() const;
  float GetRouteDurationSeconds() const;
  bool TryGetRouteHeading(float aheadMeters, double& fromLat, double& fromLon, double& toLat, double& toLon) const;
  int OrsRequestsToday() const;
  std::span<const GeoPoint> RouteGeoPointsReadOnly() const { return routeGeoPoints; }
  std::string LastErrorDetail() const;

  // --- positions and world --------------------------------------------------
  bool TryGetPlayerGeo(double& lat, double& lon);
  bool TryGetRawGpsGeo(double& lat, double& lon);
  bool TryGetDisplayedGeo(double& lat, double& lon);
  bool TryGetTargetGeo(double& lat, double& lon) const;
  static float HaversineMeters(double lat1, double lon1, double lat2, double lon2);
  std::vector<engine::Vector3> ProjectGeoPointsToWorld(std::span<const GeoPoint> points) const;
  // The same into `out`, whose storage is kept.
  void ProjectGeoPointsToWorld(std::span<const GeoPoint> points, std::vector<engine::Vector3>& out) const;
  void SetVisible(bool visible);
  // Whether the line is shown now (visible and not hidden by a dialogue).
  bool RouteLineShown() const { return lineShown_; }
  engine::Vector3 ResolveArrivalWorldPosition(engine::GameObject* building);
  // World units per metre at (lat, lon) at the current zoom; 0 without the map.
  float ComputeCurrentUnitsPerMeter(double lat, double lon) const;
  // The same at the zoom world-unit sizes are authored for.
  float ReferenceUnitsPerMeter(double lat) const;

  // --- route following (pure, flat metres around the query point) -----------
  struct RouteMatch {
    int segment = 0;      // index of the segment's first point
    GeoPoint point;       // closest point on it
    float meters = 0;     // distance to it (without the progress cost)
  };
  // Closest segment from max(minSeg, 0) on; 0 m for fewer than 2 points.
  static RouteMatch DistanceToRouteMeters(std::span<const GeoPoint> route, double lat, double lon, int minSeg);
  // Closest segment when each one behind `progress` costs 4 m more per step
  // back, so the match does not jump back on a route that doubles back.
  static RouteMatch NearestRouteSegment(std::span<const GeoPoint> route, double lat, double lon, int progress);
  std::vector<GeoPoint> BuildVisibleRoute();
  // The same into `out`, whose storage is kept.
  void BuildVisibleRoute(std::vector<GeoPoint>& out);

  // --- routing (the decisions come from RouteStrategy and RouteFailover) ----
  void RequestRoute();
  bool TryApplyLocalRoute(RouteSource source);
  bool TryApplyNetworkRoute(RouteSource source);
  void RequestOrsRoute();
  RouteStrategyInputs StrategyInputs();
  // Puts a decision on screen: route, read-outs, drawing, detail line, events.
  void Apply(const RouteDecision& decision);
  float CurrentRetryDelay() const;
  float MinSecondsBetweenOrsRequestsNow();

  // --- street data, caches and graphs ---------------------------------------
  const std::vector<GeoPolyline>& AreaStreetPolylines() const { return areaStreets.areaStreetPolylines; }
  // Replaces the downloaded area streets (a new list for the graph signatures).
  void ReplaceAreaStreetPolylines(std::vector<GeoPolyline> polylines);
  void LoadCachedRoute();
  void LoadCachedNamedStreetPolylines();
  void LoadCachedAreaStreetPolylines();
  void SaveCachedRoute(const std::vector<GeoPoint>& points);
  void SaveCachedNamedStreetPolylines(const std::vector<GeoPolyline>& groups);
  void SaveCachedAreaStreetPolylines(const std::vector<GeoPolyline>& groups);
  static std::string RouteCacheKeyFor(double lat, double lon) { return kemu::RouteCacheKeyFor(lat, lon); }
  void SaveRouteCacheForTarget(double lat, double lon, const std::vector<GeoPoint>& points);
  bool TryLoadRouteCacheForTarget(double lat, double lon, std::vector<GeoPoint>& points);
  const SignedList<GeoPoint>* TryLoadRouteCacheForTargetCached();
  bool HasRouteCacheForCurrentTarget() const;
  const SignedList<GeoPolyline>* GetBakedGeoLists();
  ListKey BakedGraphSignature();
  void AddBakedPolylinesToGraph(LocalStreetGraph& graph);
  bool EnsureGraphReference();
  LocalStreetGraph* GetNetworkGraph();
  LocalStreetGraph* GetZoneGraph();
  LocalStreetGraph* GetRouteGraph();
  LocalStreetGraph* GetSnapGraph();
  void FetchAreaStreetsIfNeeded(float lat, float lon);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  double Now() const;
  // GPS handlers.
  void OnGpsForTargetGeo(float lat, float lon);
  void RetryRouteAsSoonAsRealFix(float lat, float lon);
  void SubscribeGps();
  void UnsubscribeGps();

  void LatchTargetGeoFromArrivalPoint();
  void TryLatchTargetGeoFromAnchor();
  std::optional<RouteGuideBuildingAnchor> AnchorOf(engine::GameObject* building) const;
  static engine::Transform* FindEntradaTag(engine::Transform& building);

  std::optional<GeoPoint> PlayerGeo();
  std::optional<GeoPoint> TargetGeo() const;
  void OnOrsRouteDone(const OrsRouteOutcome& outcome);

  void UpdateLiveDiagnostic();
  void UpdateDialogueHiding();
  // Trims the route at the player and draws it; draws nothing new when
  // neither the route, the player, the view nor the scene it is drawn in moved.
  void DrawVisibleRoute(const RouteDrawingContext& ctx);
  void CheckArrival();
  bool PlayerWithinArrivalRadius(engine::Vector3 arrival);
  void MaybeRecalculate();
  float DeviationThresholdMeters();

  bool RevisarZonaDeServicio();
  void EntrarFueraDeZona(float km);
  void SalirDeFueraDeZona();

  void DrawRoute(const std::vector<engine::Vector3>& worldPoints);
  void DrawRoute(const std::vector<engine::Vector3>& worldPoints, const RouteDrawingContext& ctx);
  // What the drawn route was last made from, besides the visible route itself.
  struct DrawnRouteKey {
    double viewLon = 0, viewLat = 0, viewZoom = 0;
    engine::Vector3 mapPosition, mapScale, avatar, camera;
    engine::Quaternion mapRotation;
    std::optional<engine::Vector3> arrival;
    bool gpsRunning = false;
    double gpsLat = 0, gpsLon = 0;
    float avatarRadius = 0;
    GeoPoint routeStart;  // where the line's width is measured
    bool operator==(const DrawnRouteKey&) const = default;
  };
  DrawnRouteKey DrawnRouteKeyNow(const RouteDrawingContext& ctx);
  bool NoRealRouteDrawn() const { return routeGeoPoints.size() < 2 || LastRouteUsedFallback; }
  // One warning per distinct damaged stored value, however often it is read.
  void ReportCorruptCache(const std::string& prefix, const std::string& key, const std::string& error);
  // True when the read loaded a value; a damaged one is reported with `warning`.
  template <typename Read>
  bool LoadedCache(Read& r, const char* key, const char* warning);
  void BuildZoneGraph();
  void BuildRouteGraph(std::int32_t signature);

  bool duplicate_ = false;
  StickyEdge avatarSticky_;  // the avatar's last street, for its snapping
  void ConnectMapScene();
  void DisconnectMapScene();
  std::unique_ptr<RouteDrawing> drawing_;
  std::vector<GeoPoint> visibleRoute_;        // this frame's visible route, kept for its storage
  std::string liveSnapDetail_;                // the snap part of liveSnapDebug, kept for its storage
  std::optional<DrawnRouteKey> drawnRouteKey_;  // none: the line must be drawn again
  bool lineShown_ = false;
  engine::ListenerId gpsTargetListener_ = 0, gpsAreaListener_ = 0, gpsRetryListener_ = 0;
  engine::ListenerId zoomListener_ = 0;
  std::uint32_t areaStreetsIdentity_ = NextListIdentity();  // renewed with every new area list
  bool lastRequestHadPlayerGeo_ = false;  // the last routing-service request knew where the player was
  std::set<std::string> reportedCorrupt_;
  // Renewed with every route put on screen: the merged graph's signature of
  // the last good route (the failover's list carries no identity of its own).
  std::uint32_t lastGoodIdentity_ = NextListIdentity();
  // The assets the last StrategyInputs points at, held while it is in use.
  std::shared_ptr<const BakedStreetNetworkData> strategyNetwork_;
  std::shared_ptr<const BakedRouteLegs> strategyLegs_;
};

}  // namespace kemu
