#pragma once
// The route guide's street data and the four graphs built from it.
//
// Sources: the streets downloaded around the player (with their downloader),
// the named street pieces of the last routing-service answer, and the
// preference caches (the last service route, its named pieces, the area
// streets, one route per target), plus the baked street network and baked
// route legs of the process.
//
//   network  the baked street network            built once
//   zone     the downloaded area streets          rebuilt when that list changes
//   route    everything merged, for local A*      rebuilt when a source list changes
//   snap     the best one list, for snapping      rebuilt when its choice changes
//
// A graph is rebuilt only when one of its source lists is replaced or changes
// length (graph signatures); the route and snap graphs share one metric frame,
// fixed once: the run's anchor origin, else the first real fix, else the first
// area street point. The caches are strict JSON records; a damaged value is
// ignored with one warning per distinct damage.
//
// Main thread only (graphs reuse their search buffers). Reading the prefs
// needs a preference store; the graphs need no engine.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/routes/baked_route_legs.h"
#include "game/routes/local_street_graph.h"
#include "game/routes/overpass_area_streets.h"
#include "game/routes/route_caches.h"
#include "game/routes/route_graph_signature.h"
#include "game/routes/route_strategy_settings.h"

namespace kemu {

// What the route and snap graphs take from the route on screen.
struct StreetGraphContext {
  std::optional<GeoPoint> rawFix;  // the real GPS fix now: the frame when no anchor origin is set
  std::optional<GeoPoint> target;  // the latched destination: its cached route joins the route graph
  const SignedList<GeoPoint>* lastGoodRoute = nullptr;  // the last route from a real source
  bool lastGoodFromService = false;  // it is the routing service's (and on screen): it joins the route graph
};

struct StreetSnap {
  GeoPoint point;    // the nearest point on the street
  float meters = 0;  // distance to it
};

class StreetGraphSet {
 public:
  // Reads the caller's settings at each use; they must outlive this object.
  StreetGraphSet(const RouteStrategySettings& strategy, const OverpassAreaSettings& overpass);
  StreetGraphSet(const StreetGraphSet&) = delete;
  StreetGraphSet& operator=(const StreetGraphSet&) = delete;

  // --- sources ---------------------------------------------------------------
  OverpassAreaStreets& areaStreets() { return area_; }
  const std::vector<GeoPolyline>& AreaStreetPolylines() const { return area_.areaStreetPolylines; }
  // Replaces the downloaded area streets (a new list for the graph signatures).
  void ReplaceAreaStreetPolylines(std::vector<GeoPolyline> polylines);
  // FetchAreaStreetsIfNeeded's decision at a fix (the baked network's cover counted in).
  OverpassAreaStreets::Decision FetchAreaStreetsIfNeeded(double lat, double lon, double now);
  const SignedList<GeoPolyline>& namedStreetPolylines() const { return named_; }
  // The named street pieces of a routing-service answer.
  void SetNamedStreetPolylines(std::vector<GeoPolyline> pieces) { named_ = std::move(pieces); }
  const SignedList<GeoPoint>& cachedStreetGeoPoints() const { return cachedStreet_; }
  const SignedList<GeoPolyline>& cachedNamedStreetPolylines() const { return cachedNamed_; }
  // None of the street data a route could be found on: no baked network in
  // use, no area streets, no named pieces cached, at most one cached point.
  bool SinDatosDeCalles() const;

  // --- caches ------------------------------------------------------------------
  void LoadCachedRoute();
  void LoadCachedNamedStreetPolylines();
  void LoadCachedAreaStreetPolylines();
  void SaveCachedRoute(const GeoPolyline& points);
  void SaveCachedNamedStreetPolylines(const std::vector<GeoPolyline>& groups);
  void SaveCachedAreaStreetPolylines(const std::vector<GeoPolyline>& groups);
  // Ignored for fewer than 2 points.
  void SaveRouteCacheForTarget(GeoPoint target, const GeoPolyline& points);
  // True with the stored route when it holds more than one point.
  bool TryLoadRouteCacheForTarget(GeoPoint target, GeoPolyline& points);
  // The same, read again only when the stored text changes length; null when none.
  const SignedList<GeoPoint>* TryLoadRouteCacheForTargetCached(GeoPoint target);
  bool HasRouteCacheForTarget(GeoPoint target) const;

  // --- graphs ------------------------------------------------------------------
  // The baked legs as polylines, made once per asset; null without legs or with them off.
  const SignedList<GeoPolyline>* GetBakedGeoLists();
  ListKey BakedGraphSignature() { return Sig(GetBakedGeoLists()); }
  void AddBakedPolylinesToGraph(LocalStreetGraph& graph);
  // Fixes the route and snap graphs' frame once; false while there is nothing to fix it on.
  bool EnsureGraphReference(std::optional<GeoPoint> rawFix);
  bool graphRefSet() const { return graphRef_.has_value(); }
  std::optional<GeoPoint> graphRef() const { return graphRef_; }
  // Each null when its sources are missing.
  LocalStreetGraph* GetNetworkGraph();
  LocalStreetGraph* GetZoneGraph();
  LocalStreetGraph* GetRouteGraph(const StreetGraphContext& ctx);
  LocalStreetGraph* GetSnapGraph(const StreetGraphContext& ctx);

  // --- snapping ----------------------------------------------------------------
  // The nearest street within `maxMeters`: on the baked network where it
  // covers `p`, else on the area streets, else on the snap graph; `sticky` is
  // the street found last time (kept while within 4 m of the nearest) and
  // becomes the one found, or none.
  std::optional<StreetSnap> TrySnapGeoToStreet(GeoPoint p, float maxMeters, StickyEdge& sticky,
                                               const StreetGraphContext& ctx);
  // The nearest point within 90 m on the baked network, where the network is
  // used and covers `p`.
  std::optional<GeoPoint> TrySnapToNetwork(GeoPoint p);

 private:
  bool NetworkCovers(GeoPoint p) const;
  ListKey AreaKey() const { return {areaIdentity_, AreaStreetPolylines().size()}; }
  // One warning per distinct damaged stored value, however often it is read.
  void ReportCorruptCache(const std::string& prefix, const std::string& key, const std::string& error);
  // True when the read loaded a value; a damaged one is reported with `warning`.
  template <typename Read>
  bool LoadedCache(Read& r, const char* key, const char* warning);

  const RouteStrategySettings& strategy_;
  OverpassAreaStreets area_;
  std::uint32_t areaIdentity_ = NextListIdentity();  // renewed with every new area list
  SignedList<GeoPolyline> named_;
  SignedList<GeoPoint> cachedStreet_;
  SignedList<GeoPolyline> cachedNamed_;
  std::string targetCacheKeyLoaded_;
  std::optional<SignedList<GeoPoint>> targetCacheLoaded_;
  std::optional<SignedList<GeoPolyline>> bakedGeoLists_;
  std::shared_ptr<const BakedRouteLegs> bakedGeoListsSource_;
  std::set<std::string> reportedCorrupt_;

  std::optional<GeoPoint> graphRef_;
  std::optional<LocalStreetGraph> networkGraph_;
  std::optional<LocalStreetGraph> zoneGraph_;
  ListKey zoneGraphSig_{};
  std::optional<LocalStreetGraph> routeGraph_;
  // Source lists in order: area, named pieces, cached named pieces, cached
  // street, the target's cached route, baked legs, the last routing-service
  // route (no list unless it is the one on screen).
  GraphSignature<7> routeGraphSig_{};
  std::optional<LocalStreetGraph> snapGraph_;
  GraphSignature<2> snapGraphSig_{};  // the chosen polyline list, the chosen single polyline
};

}  // namespace kemu
