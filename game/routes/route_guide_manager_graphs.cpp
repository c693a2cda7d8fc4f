// The four street graphs, their signatures and the snapping services.
#include "engine/base/log.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/scene/engine.h"
#include "game/map/geo_anchor_origin.h"
#include "game/routes/baked_route_legs.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_strategy.h"

namespace kemu {
namespace {

// Builds street graphs from the baked network, the area streets and the known routes, and snaps
// positions onto them. Each graph is built on first use and kept; all but the baked network's
// carry a signature of list identities and sizes, and a differing signature triggers a rebuild.
// Snapping takes the network graph where it covers the position, otherwise the zone graph, and
// falls back to the snap graph when that choice is missing or empty. The returned pointers refer
// to members, so a caller should ask again instead of keeping one across a rebuild.
constexpr float kZoneMergeMeters = 1.0f;
constexpr float kLocalMergeMeters = 2.5f;
// The street the avatar stood on keeps it until another is this much closer.
constexpr float kSnapStickinessMeters = 4;
constexpr float kWorldNetworkSnapMeters = 90;

std::string GraphLine(const char* what, const LocalStreetGraph& g) {
  return std::string("[RouteGuideManager] ") + what + std::to_string(g.NodeCount()) + " nodos, " +
         std::to_string(g.EdgeCount()) + " aristas.";
}

void AddAll(LocalStreetGraph& g, const std::vector<GeoPolyline>& lines) {
  for (const GeoPolyline& line : lines) g.AddPolyline(line, 0);
}

}  // namespace

// New area lists have to come in through here. Two lists of 40 streets have the same size, and
// only the fresh identity tells the cached graphs that the content changed.
void RouteGuideManager::ReplaceAreaStreetPolylines(std::vector<GeoPolyline> polylines) {
  areaStreets.areaStreetPolylines = std::move(polylines);
  areaStreetsIdentity_ = NextListIdentity();
}

void RouteGuideManager::FetchAreaStreetsIfNeeded(float lat, float lon) {
  const bool networkCovers = settings.strategy.useBakedStreetNetwork && BakedStreetNetwork::Covers(lat, lon, kNetworkCoverMarginMeters);
  if (areaStreets.FetchAreaStreetsIfNeeded(lat, lon, Now(), networkCovers) == OverpassAreaStreets::Decision::Descargar) {
    StartRoutine(areaStreets.Descargar(lat, lon));
  }
}

// The converted list is tied to the asset it came from. Holding that asset in bakedGeoListsSource
// also keeps it alive, so a later asset cannot reuse its address and pass for the same one.
const SignedList<GeoPolyline>* RouteGuideManager::GetBakedGeoLists() {
  if (!settings.strategy.useBakedLegs) return nullptr;
  std::shared_ptr<const BakedRouteLegs> asset = BakedRouteLegs::Load();
  if (!asset || asset->legs.empty()) return nullptr;
  if (!bakedGeoLists || bakedGeoListsSource != asset) {
    bakedGeoLists = SignedList<GeoPolyline>(asset->ToGeoPolylines());
    bakedGeoListsSource = asset;
  }
  return &*bakedGeoLists;
}

ListKey RouteGuideManager::BakedGraphSignature() { return Sig(GetBakedGeoLists()); }

void RouteGuideManager::AddBakedPolylinesToGraph(LocalStreetGraph& graph) {
  if (const SignedList<GeoPolyline>* lists = GetBakedGeoLists()) AddAll(graph, lists->items);
}

// The first source that answers fixes the origin: the anchor origin, then raw GPS, then the first
// area vertex. After that it does not move here, which matters because the graph signatures do not
// include it. With no source the result is false and the next call tries again.
bool RouteGuideManager::EnsureGraphReference() {
  if (graphRefSet) return true;
  double lat = 0, lon = 0;
  if (GeoAnchorOrigin::HasOrigin) {
    lat = GeoAnchorOrigin::OriginLat;
    lon = GeoAnchorOrigin::OriginLon;
  } else if (!TryGetRawGpsGeo(lat, lon)) {
    const std::vector<GeoPolyline>& area = AreaStreetPolylines();
    if (area.empty() || area.front().empty()) return false;
    lat = area.front().front().lat;
    lon = area.front().front().lon;
  }
  graphRefSet = true;
  graphRefLat = lat;
  graphRefLon = lon;
  return true;
}

LocalStreetGraph* RouteGuideManager::GetNetworkGraph() {
  // Checked on every call, so switching the setting off hides a graph that is already built
  // without discarding it.
  if (!settings.strategy.useBakedStreetNetwork || !BakedStreetNetwork::Available()) return nullptr;
  if (!networkGraph) {
    networkGraph = BakedStreetNetwork::Get()->BuildGraph();
    engine::Log::Info(GraphLine("Red de calles horneada: ", *networkGraph));
  }
  return &*networkGraph;
}

// Takes the area's first vertex as its origin instead of the shared reference, so it works before
// any anchor or GPS position exists.
LocalStreetGraph* RouteGuideManager::GetZoneGraph() {
  const std::vector<GeoPolyline>& area = AreaStreetPolylines();
  if (area.empty() || area.front().empty()) return nullptr;
  const ListKey sig{areaStreetsIdentity_, area.size()};
  if (!zoneGraph || sig != zoneGraphSig) {
    zoneGraph.emplace(area.front().front().lat, area.front().front().lon, kZoneMergeMeters);
    AddAll(*zoneGraph, area);
    zoneGraphSig = sig;
  }
  return &*zoneGraph;
}

// Merges all known street and route sources into one graph, with one signature slot for each. The
// service route counts only while the last route came from that service; otherwise its slot holds
// an empty key, so a change of source alone also forces a rebuild.
LocalStreetGraph* RouteGuideManager::GetRouteGraph() {
  const bool orsRoute = LastRouteSource == RouteSource::Ors;
  const SignedList<GeoPoint>* targetCache = hasTargetGeo ? TryLoadRouteCacheForTargetCached() : nullptr;
  const GraphSignature<7> s{
      ListKey{areaStreetsIdentity_, AreaStreetPolylines().size()},
      Sig(namedStreetPolylines),
      Sig(cachedNamedStreetPolylines),
      Sig(cachedStreetGeoPoints),
      Sig(targetCache),
      BakedGraphSignature(),
      orsRoute ? ListKey{lastGoodIdentity_, lastGoodRouteGeoPoints.size()} : ListKey{}};
  if (!EnsureGraphReference()) return nullptr;
  if (routeGraph && s == routeGraphSig) return &*routeGraph;
  routeGraph.emplace(graphRefLat, graphRefLon, kLocalMergeMeters);
  LocalStreetGraph& g = *routeGraph;
  AddAll(g, AreaStreetPolylines());
  AddAll(g, namedStreetPolylines.items);
  AddAll(g, cachedNamedStreetPolylines.items);
  if (orsRoute) g.AddPolyline(lastGoodRouteGeoPoints, 0);
  AddBakedPolylinesToGraph(g);
  if (targetCache) g.AddPolyline(targetCache->items, 0);
  g.AddPolyline(cachedStreetGeoPoints.items, 0);
  routeGraphSig = s;
  engine::Log::Info(GraphLine("Grafo local de rutas: ", g));
  return &g;
}

// Unlike the route graph, this uses a single source: the first non-empty one in the order network,
// area, named streets, cached named streets, last good route, cached street. If none has data the
// result is an empty graph, not null, so callers must test IsEmpty as well.
LocalStreetGraph* RouteGuideManager::GetSnapGraph() {
  if (LocalStreetGraph* net = GetNetworkGraph(); net && !net->IsEmpty()) return net;
  if (!EnsureGraphReference()) return nullptr;
  const std::vector<GeoPolyline>* lines = nullptr;
  ListKey linesSig;
  if (!AreaStreetPolylines().empty()) {
    lines = &AreaStreetPolylines();
    linesSig = {areaStreetsIdentity_, lines->size()};
  } else if (!namedStreetPolylines.empty()) {
    lines = &namedStreetPolylines.items;
    linesSig = Sig(namedStreetPolylines);
  } else if (!cachedNamedStreetPolylines.empty()) {
    lines = &cachedNamedStreetPolylines.items;
    linesSig = Sig(cachedNamedStreetPolylines);
  }
  const GeoPolyline* single = nullptr;
  ListKey singleSig;
  if (!lines) {
    if (lastGoodRouteGeoPoints.size() >= 2) {
      single = &lastGoodRouteGeoPoints;
      singleSig = {lastGoodIdentity_, single->size()};
    } else if (cachedStreetGeoPoints.size() >= 2) {
      single = &cachedStreetGeoPoints.items;
      singleSig = Sig(cachedStreetGeoPoints);
    }
  }
  const GraphSignature<2> sig{linesSig, singleSig};
  if (snapGraph && sig == snapGraphSig) return &*snapGraph;
  snapGraph.emplace(graphRefLat, graphRefLon, kLocalMergeMeters);
  if (lines) AddAll(*snapGraph, *lines);
  // The leg from the request point to the first street is no street.
  if (single) snapGraph->AddPolyline(*single, single->size() > 2 ? 1 : 0);
  snapGraphSig = sig;
  return &*snapGraph;
}

bool RouteGuideManager::TrySnapGeoToStreet(double lat, double lon, StickyEdge& sticky, double& sLat, double& sLon,
                                           float& distMeters) {
  // The outputs are preset to the unsnapped position and a distance of -1, which is what a caller
  // sees after a false return.
  distMeters = -1;
  sLat = lat;
  sLon = lon;
  LocalStreetGraph* g = nullptr;
  if (settings.strategy.useBakedStreetNetwork && BakedStreetNetwork::Covers(lat, lon, kNetworkCoverMarginMeters)) {
    g = GetNetworkGraph();
  } else {
    g = GetZoneGraph();
  }
  if (!g || g->IsEmpty()) g = GetSnapGraph();
  if (!g || g->IsEmpty()) {
    // Dropping the sticky edge on failure keeps a street from an earlier position from being
    // preferred when snapping works again.
    sticky = {};
    return false;
  }
  // If the kept street is 10 m away, another must come within about 6 m to take over.
  const EdgeSnap snap = g->NearestEdge(g->ToLocal(lat, lon), settings.maxSnapToStreetMeters, sticky, kSnapStickinessMeters);
  if (!snap.found) {
    sticky = {};
    return false;
  }
  const GeoPoint p = g->ToGeo(snap.point);
  sLat = p.lat;
  sLon = p.lon;
  distMeters = snap.dist;
  return true;
}

// Uses the baked network alone, with no fallback graph and no sticky edge. On false, snapped still
// equals the input.
bool RouteGuideManager::TrySnapWorldToNetwork(engine::Vector3 world, engine::Vector3& snapped) {
  snapped = world;
  const engine::TileSetControl* tiles = tileSet.get();
  if (!tiles || !settings.strategy.useBakedStreetNetwork) return false;
  LocalStreetGraph* net = GetNetworkGraph();
  if (!net || net->IsEmpty()) return false;
  const engine::GeoPoint geo = tiles->WorldToGeo(world);
  if (!BakedStreetNetwork::Covers(geo.lat, geo.lon, kNetworkCoverMarginMeters)) return false;
  const EdgeSnap snap = net->NearestEdge(net->ToLocal(geo.lat, geo.lon), kWorldNetworkSnapMeters);
  if (!snap.found) return false;
  const GeoPoint p = net->ToGeo(snap.point);
  // GeoToWorld takes longitude first, the reverse of the order used by GeoPoint and ToLocal.
  snapped = tiles->GeoToWorld(p.lon, p.lat);
  snapped.y = world.y;
  return true;
}

}  // namespace kemu
