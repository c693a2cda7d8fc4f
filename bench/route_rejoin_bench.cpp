// The rejoin of the last routing-service route through the streets downloaded
// around the player, on a real 1 km square (Monaco's Condamine, as Overpass
// returns it). The service route crosses the square corner to corner along its
// streets; the player stands about 200 m off its middle. The worst case is a
// route whose points near the player number just under twice the sample count:
// every one of them is searched, plus the point ahead.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "game/routes/overpass_xml.h"
#include "game/routes/route_strategy.h"

namespace {

using kemu::GeoPoint;
using kemu::GeoPolyline;
using kemu::LocalStreetGraph;

struct Zone {
  LocalStreetGraph graph{0, 0, 1};
  GeoPolyline crossing;  // the service route, at its street points
  GeoPoint player;
};

double Hav(const GeoPoint& a, const GeoPoint& b) { return kemu::HaversineMeters(a, b); }

const Zone& TheZone() {
  static const Zone zone = [] {
    Zone z;
    const kemu::OverpassParseResult parsed =
        kemu::ParseOverpassXml(kemu::bench::ReadBenchData("overpass/monaco-condamine-1km.osm"));
    const GeoPoint first = parsed.polylines.at(0).at(0);
    z.graph = LocalStreetGraph(first.lat, first.lon, 1.0f);
    for (const GeoPolyline& line : parsed.polylines) z.graph.AddPolyline(line);
    // Corner to corner: the connected pair of nodes nearest the smallest and largest x + y.
    std::vector<engine::Vector2> nodes = z.graph.Nodes();
    std::sort(nodes.begin(), nodes.end(), [](engine::Vector2 a, engine::Vector2 b) { return a.x + a.y < b.x + b.y; });
    kemu::StreetPath path;
    bool found = false;
    for (std::size_t i = 0; i < 40 && !found; ++i)
      for (std::size_t k = 0; k < 40 && !found; ++k)
        found = z.graph.FindPath(nodes[i], nodes[nodes.size() - 1 - k], 5, path);
    if (!found) {
      std::fprintf(stderr, "the zone's corners are not connected\n");
      std::exit(1);
    }
    for (const engine::Vector2& p : path.points) z.crossing.push_back(z.graph.ToGeo(p));
    // The player: a node about 200 m from the route's middle, on streets that reach it.
    const GeoPoint middle = z.crossing[z.crossing.size() / 2];
    const engine::Vector2 middleLocal = z.graph.ToLocal(middle);
    double best = 1e9;
    for (const engine::Vector2& n : z.graph.Nodes()) {
      const GeoPoint g = z.graph.ToGeo(n);
      const double off = std::abs(Hav(g, middle) - 200);
      kemu::StreetPath probe;
      if (off < best && z.graph.FindPath(n, middleLocal, 5, probe)) {
        best = off;
        z.player = g;
      }
    }
    return z;
  }();
  return zone;
}

// The crossing resampled to `count` evenly spaced points.
GeoPolyline Resampled(const GeoPolyline& line, int count) {
  double total = 0;
  for (std::size_t i = 1; i < line.size(); ++i) total += Hav(line[i - 1], line[i]);
  GeoPolyline out{line.front()};
  const double step = total / (count - 1);
  double along = 0, next = step;
  for (std::size_t i = 1; i < line.size() && static_cast<int>(out.size()) < count - 1; ++i) {
    const double d = Hav(line[i - 1], line[i]);
    while (d > 0 && next <= along + d && static_cast<int>(out.size()) < count - 1) {
      const double t = (next - along) / d;
      out.push_back(kemu::Lerp(line[i - 1], line[i], t));
      next += step;
    }
    along += d;
  }
  out.push_back(line.back());
  return out;
}

void BM_RejoinOnAOneKilometreZone(benchmark::State& state) {
  const Zone& zone = TheZone();
  LocalStreetGraph& graph = const_cast<LocalStreetGraph&>(zone.graph);
  const GeoPolyline base = Resampled(zone.crossing, static_cast<int>(state.range(0)));
  int near = 0;
  for (std::size_t j = 1; j < base.size(); ++j) near += Hav(zone.player, base[j]) <= 700 ? 1 : 0;
  std::size_t points = 0;
  for (auto _ : state) {
    GeoPolyline route = kemu::RouteStrategy::RejoinPath(graph, zone.player, base, 40);
    points = route.size();
    benchmark::DoNotOptimize(route.data());
  }
  state.counters["near_points"] = near;
  state.counters["searches"] = 1 + (near == 0 ? 0 : (near + std::max(1, near / 12) - 1) / std::max(1, near / 12));
  state.counters["route_points"] = static_cast<double>(points);
  state.counters["graph_nodes"] = graph.NodeCount();
}

}  // namespace

// 33 points over the crossing leave 23 within 700 m of the player: every one is searched.
BENCHMARK(BM_RejoinOnAOneKilometreZone)
    ->Arg(24)
    ->Arg(33)
    ->Arg(200)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
