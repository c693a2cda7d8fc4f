/*
 * Builds street graphs on demand from downloaded, cached and baked polylines, and snaps positions
 * onto them. The zone, route and snap getters compare a key of their sources with the one stored
 * at the last build and return the same graph while both match; the network graph is built once
 * and has no key. The route and snap graphs are laid out around graphRef_, so EnsureGraphReference
 * must succeed before either is built. Returned pointers lead into members of this object, whose
 * contents a rebuild replaces.
 */
#include "game/routes/street_graph_set.h"

#include "engine/base/log.h"
#include "game/map/geo_anchor_origin.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/route_strategy.h"

namespace kemu {
namespace {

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

// Folds a missing and an empty graph into null, so a caller can fall through to its next source
// with one test.
LocalStreetGraph* NonEmpty(LocalStreetGraph* g) { return g && !g->IsEmpty() ? g : nullptr; }

}  // namespace

StreetGraphSet::StreetGraphSet(const RouteStrategySettings& strategy, const OverpassAreaSettings& overpass)
    : strategy_(strategy), area_(overpass) {
  area_.onAreaReplaced = [this](const std::vector<GeoPolyline>& polylines) {
    areaIdentity_ = NextListIdentity();
    SaveCachedAreaStreetPolylines(polylines);
  };
}

void StreetGraphSet::ReplaceAreaStreetPolylines(std::vector<GeoPolyline> polylines) {
  area_.areaStreetPolylines = std::move(polylines);
  // Twelve new lines in place of twelve old ones leave the size equal; only the fresh identity
  // makes the graphs rebuild.
  areaIdentity_ = NextListIdentity();
}

bool StreetGraphSet::NetworkCovers(GeoPoint p) const {
  return strategy_.useBakedStreetNetwork && BakedStreetNetwork::Covers(p.lat, p.lon, kNetworkCoverMarginMeters);
}

OverpassAreaStreets::Decision StreetGraphSet::FetchAreaStreetsIfNeeded(double lat, double lon, double now) {
  return area_.FetchAreaStreetsIfNeeded(lat, lon, now, NetworkCovers({lat, lon}));
}

bool StreetGraphSet::SinDatosDeCalles() const {
  const bool networkAtHand = strategy_.useBakedStreetNetwork && BakedStreetNetwork::Available();
  return !networkAtHand && AreaStreetPolylines().empty() && cachedNamed_.empty() && cachedStreet_.size() <= 1;
}

const SignedList<GeoPolyline>* StreetGraphSet::GetBakedGeoLists() {
  if (!strategy_.useBakedLegs) return nullptr;
  std::shared_ptr<const BakedRouteLegs> asset = BakedRouteLegs::Load();
  if (!asset || asset->legs.empty()) return nullptr;
  // An unchanged asset keeps its list and so its key, which spares the route graph a rebuild.
  // Holding the shared pointer also stops a new asset from reusing the old address and passing for
  // it.
  if (!bakedGeoLists_ || bakedGeoListsSource_ != asset) {
    bakedGeoLists_ = SignedList<GeoPolyline>(asset->ToGeoPolylines());
    bakedGeoListsSource_ = asset;
  }
  return &*bakedGeoLists_;
}

void StreetGraphSet::AddBakedPolylinesToGraph(LocalStreetGraph& graph) {
  if (const SignedList<GeoPolyline>* lists = GetBakedGeoLists()) AddAll(graph, lists->items);
}

// The frame is not part of the graph keys, so it must not move after a build: an anchor origin
// that appears later is ignored once a fix or street point was taken.
bool StreetGraphSet::EnsureGraphReference(std::optional<GeoPoint> rawFix) {
  if (graphRef_) return true;
  if (GeoAnchorOrigin::HasOrigin) {
    graphRef_ = GeoPoint{GeoAnchorOrigin::OriginLat, GeoAnchorOrigin::OriginLon};
  } else if (rawFix) {
    graphRef_ = rawFix;
  } else {
    const std::vector<GeoPolyline>& area = AreaStreetPolylines();
    if (area.empty() || area.front().empty()) return false;
    graphRef_ = area.front().front();
  }
  return true;
}

LocalStreetGraph* StreetGraphSet::GetNetworkGraph() {
  if (!strategy_.useBakedStreetNetwork || !BakedStreetNetwork::Available()) return nullptr;
  // Switching the setting off hides this graph without dropping it, so switching it on again needs
  // no rebuild.
  if (!networkGraph_) {
    networkGraph_ = BakedStreetNetwork::Get()->BuildGraph();
    engine::Log::Info(GraphLine("Red de calles horneada: ", *networkGraph_));
  }
  return &*networkGraph_;
}

LocalStreetGraph* StreetGraphSet::GetZoneGraph() {
  const std::vector<GeoPolyline>& area = AreaStreetPolylines();
  if (area.empty() || area.front().empty()) return nullptr;
  if (!zoneGraph_ || AreaKey() != zoneGraphSig_) {
    // Centred on its own first street point, not on graphRef_, so it works before any fix, and its
    // local coordinates must not be mixed with another graph's.
    zoneGraph_.emplace(area.front().front().lat, area.front().front().lon, kZoneMergeMeters);
    AddAll(*zoneGraph_, area);
    zoneGraphSig_ = AreaKey();
  }
  return &*zoneGraph_;
}

LocalStreetGraph* StreetGraphSet::GetRouteGraph(const StreetGraphContext& ctx) {
  const SignedList<GeoPoint>* serviceRoute = ctx.lastGoodFromService ? ctx.lastGoodRoute : nullptr;
  const SignedList<GeoPoint>* targetCache = ctx.target ? TryLoadRouteCacheForTargetCached(*ctx.target) : nullptr;
  // Each list added below has its slot here; one added to the graph but not to the key would leave
  // a stale graph after it changes. With no lines in any source the result is an empty graph, not
  // null.
  const GraphSignature<7> s{AreaKey(),        Sig(named_),           Sig(cachedNamed_), Sig(cachedStreet_),
                            Sig(targetCache), BakedGraphSignature(), Sig(serviceRoute)};
  if (!EnsureGraphReference(ctx.rawFix)) return nullptr;
  if (routeGraph_ && s == routeGraphSig_) return &*routeGraph_;
  routeGraph_.emplace(graphRef_->lat, graphRef_->lon, kLocalMergeMeters);
  LocalStreetGraph& g = *routeGraph_;
  AddAll(g, AreaStreetPolylines());
  AddAll(g, named_.items);
  AddAll(g, cachedNamed_.items);
  if (serviceRoute) g.AddPolyline(serviceRoute->items, 0);
  AddBakedPolylinesToGraph(g);
  if (targetCache) g.AddPolyline(targetCache->items, 0);
  g.AddPolyline(cachedStreet_.items, 0);
  routeGraphSig_ = s;
  engine::Log::Info(GraphLine("Grafo local de rutas: ", g));
  return &g;
}

LocalStreetGraph* StreetGraphSet::GetSnapGraph(const StreetGraphContext& ctx) {
  if (LocalStreetGraph* net = NonEmpty(GetNetworkGraph())) return net;
  if (!EnsureGraphReference(ctx.rawFix)) return nullptr;
  const std::vector<GeoPolyline>* lines = nullptr;
  ListKey linesSig;
  if (!AreaStreetPolylines().empty()) {
    lines = &AreaStreetPolylines();
    linesSig = AreaKey();
  } else if (!named_.empty()) {
    lines = &named_.items;
    linesSig = Sig(named_);
  } else if (!cachedNamed_.empty()) {
    lines = &cachedNamed_.items;
    linesSig = Sig(cachedNamed_);
  }
  // A lone route serves only when no street list exists. With three points its first segment is
  // dropped and one remains; with two, dropping it would leave nothing, so it is kept.
  const SignedList<GeoPoint>* single = nullptr;
  if (!lines) {
    if (ctx.lastGoodRoute && ctx.lastGoodRoute->size() >= 2) {
      single = ctx.lastGoodRoute;
    } else if (cachedStreet_.size() >= 2) {
      single = &cachedStreet_;
    }
  }
  // At most one slot is filled, so going from area streets to a cached route changes the key and
  // forces a rebuild.
  const GraphSignature<2> sig{linesSig, Sig(single)};
  if (snapGraph_ && sig == snapGraphSig_) return &*snapGraph_;
  snapGraph_.emplace(graphRef_->lat, graphRef_->lon, kLocalMergeMeters);
  if (lines) AddAll(*snapGraph_, *lines);
  // The leg from the request point to the first street is no street.
  if (single) snapGraph_->AddPolyline(single->items, single->size() > 2 ? 1 : 0);
  snapGraphSig_ = sig;
  return &*snapGraph_;
}

std::optional<StreetSnap> StreetGraphSet::TrySnapGeoToStreet(GeoPoint p, float maxMeters, StickyEdge& sticky,
                                                             const StreetGraphContext& ctx) {
  LocalStreetGraph* g = NonEmpty(NetworkCovers(p) ? GetNetworkGraph() : GetZoneGraph());
  if (!g) g = NonEmpty(GetSnapGraph(ctx));
  if (!g) {
    // Forgetting the street keeps an old edge from being favoured in a later search.
    sticky = {};
    return std::nullopt;
  }
  // A remembered street at 9 m is kept against another at 6 m, but yields to one at 4 m, which is
  // 5 m closer.
  const EdgeSnap snap = g->NearestEdge(g->ToLocal(p), maxMeters, sticky, kSnapStickinessMeters);
  if (!snap.found) {
    sticky = {};
    return std::nullopt;
  }
  return StreetSnap{g->ToGeo(snap.point), snap.dist};
}

std::optional<GeoPoint> StreetGraphSet::TrySnapToNetwork(GeoPoint p) {
  if (!strategy_.useBakedStreetNetwork) return std::nullopt;
  LocalStreetGraph* net = NonEmpty(GetNetworkGraph());
  // Unlike TrySnapGeoToStreet, this has no other graph to fall back on and remembers no street
  // between calls.
  if (!net || !NetworkCovers(p)) return std::nullopt;
  const EdgeSnap snap = net->NearestEdge(net->ToLocal(p), kWorldNetworkSnapMeters);
  if (!snap.found) return std::nullopt;
  return net->ToGeo(snap.point);
}

}  // namespace kemu
