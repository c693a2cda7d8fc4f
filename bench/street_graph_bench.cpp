// Street graph speed: A* between random points of Monaco and of its old town,
// snapping in the densest old-town cell, building the whole Monaco graph from
// its text, and the same searches with Boost Graph's astar_search side by side.
//
// Allocations are counted by replacing the global operator new; the searches
// report allocs_per_op after a warm-up pass (the goal is zero).

#include <benchmark/benchmark.h>

#include <atomic>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_data.h"
#include "game/routes/baked_street_network.h"
#include "game/routes/local_street_graph.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

// GCC sees the replacement new's malloc through inlining and takes the matching
// free for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Vector2;
using kemu::LocalStreetGraph;

constexpr float kNetworkSnapMeters = 120.0f;
constexpr float kStreetSnapMeters = 40.0f;  // the guide's snapping radius
constexpr int kPairCount = 256;
constexpr unsigned kSeed = 12345;

const std::string& MonacoText() {
  static const std::string text = kemu::bench::ReadBenchData("streets/monaco-StreetNetwork.txt");
  return text;
}

const std::string& OldTownText() {
  static const std::string text = kemu::bench::ReadBenchData("streets/monaco-ville-StreetNetwork.txt");
  return text;
}

LocalStreetGraph& MonacoGraph() {
  static LocalStreetGraph graph = kemu::ParseStreetNetwork(MonacoText()).network.BuildGraph();
  return graph;
}

LocalStreetGraph& OldTownGraph() {
  static LocalStreetGraph graph = kemu::ParseStreetNetwork(OldTownText()).network.BuildGraph();
  return graph;
}

// Random points a few metres off random nodes, so that every end snaps; with
// a distance range, the second point is drawn until it lies that far from the
// first (the guide's usual hop to the next building is a few hundred metres).
std::vector<std::pair<Vector2, Vector2>> RandomPairs(const LocalStreetGraph& graph, float minMeters = 0,
                                                     float maxMeters = 1e9f) {
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> node(0, graph.NodeCount() - 1);
  std::uniform_real_distribution<float> offset(-5, 5);
  auto point = [&] {
    const Vector2 p = graph.Nodes()[node(random)];
    return Vector2(p.x + offset(random), p.y + offset(random));
  };
  std::vector<std::pair<Vector2, Vector2>> pairs;
  while (pairs.size() < kPairCount) {
    const Vector2 a = point();
    for (int tries = 0; tries < 1000; ++tries) {
      const Vector2 b = point();
      const float d = Vector2::Distance(a, b);
      if (d >= minMeters && d <= maxMeters) {
        pairs.push_back({a, b});
        break;
      }
    }
  }
  return pairs;
}

// Each iteration runs every pair once, so every repetition sees the same mix
// of short, long and unconnected pairs; the counters are per search.
void ReportPerSearch(benchmark::State& state, long long allocations) {
  const double searches = static_cast<double>(state.iterations()) * kPairCount;
  state.counters["time_per_search"] =
      benchmark::Counter(kPairCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_search"] = static_cast<double>(allocations) / searches;
}

void RunFindPath(benchmark::State& state, LocalStreetGraph& graph, float minMeters = 0, float maxMeters = 1e9f) {
  const auto pairs = RandomPairs(graph, minMeters, maxMeters);
  kemu::StreetPath path;
  int found = 0;
  for (const auto& [s, g] : pairs) found += graph.FindPath(s, g, kNetworkSnapMeters, path);
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load();
    for (const auto& [s, g] : pairs) benchmark::DoNotOptimize(graph.FindPath(s, g, kNetworkSnapMeters, path));
    allocations += g_allocations.load() - before;
  }
  ReportPerSearch(state, allocations);
  state.counters["found_pct"] = 100.0 * found / pairs.size();
}

void BM_FindPathMonaco(benchmark::State& state) { RunFindPath(state, MonacoGraph()); }
void BM_FindPathOldTown(benchmark::State& state) { RunFindPath(state, OldTownGraph()); }
void BM_FindPathMonacoHop(benchmark::State& state) { RunFindPath(state, MonacoGraph(), 200, 600); }

// --- Boost Graph side by side -------------------------------------------------

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;
using BoostVertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

struct FoundGoal {};

class StopAtGoal : public boost::default_astar_visitor {
 public:
  explicit StopAtGoal(BoostVertex goal) : goal_(goal) {}
  void examine_vertex(BoostVertex u, const BoostGraph&) const {
    if (u == goal_) throw FoundGoal{};
  }

 private:
  BoostVertex goal_;
};

class EuclideanToGoal : public boost::astar_heuristic<BoostGraph, float> {
 public:
  EuclideanToGoal(const std::vector<Vector2>& nodes, BoostVertex goal) : nodes_(&nodes), goal_(goal) {}
  float operator()(BoostVertex v) const { return Vector2::Distance((*nodes_)[v], (*nodes_)[goal_]); }

 private:
  const std::vector<Vector2>* nodes_;
  BoostVertex goal_;
};

// The same nodes and edges as our graph; each search runs from node a of the
// start's nearest edge to node a of the goal's (snapping is left out of the
// Boost timing, which favours it).
void RunBoostAStar(benchmark::State& state, LocalStreetGraph& graph, float minMeters = 0, float maxMeters = 1e9f) {
  BoostGraph g(graph.NodeCount());
  for (const LocalStreetGraph::Edge& e : graph.Edges()) boost::add_edge(e.a, e.b, e.len, g);
  std::vector<std::pair<BoostVertex, BoostVertex>> ends;
  for (const auto& [s, t] : RandomPairs(graph, minMeters, maxMeters)) {
    ends.push_back({static_cast<BoostVertex>(graph.Edges()[graph.NearestEdge(s, kNetworkSnapMeters).edgeId].a),
                    static_cast<BoostVertex>(graph.Edges()[graph.NearestEdge(t, kNetworkSnapMeters).edgeId].a)});
  }
  const size_t n = boost::num_vertices(g);
  std::vector<BoostVertex> predecessor(n);
  std::vector<float> distance(n), cost(n);
  std::vector<boost::default_color_type> color(n);
  auto search = [&](BoostVertex from, BoostVertex to) {
    try {
      boost::astar_search(
          g, from, EuclideanToGoal(graph.Nodes(), to),
          boost::visitor(StopAtGoal(to))
              .predecessor_map(
                  boost::make_iterator_property_map(predecessor.begin(), boost::get(boost::vertex_index, g)))
              .distance_map(boost::make_iterator_property_map(distance.begin(), boost::get(boost::vertex_index, g)))
              .rank_map(boost::make_iterator_property_map(cost.begin(), boost::get(boost::vertex_index, g)))
              .color_map(boost::make_iterator_property_map(color.begin(), boost::get(boost::vertex_index, g))));
    } catch (const FoundGoal&) {
      return true;
    }
    return false;
  };
  for (const auto& [from, to] : ends) search(from, to);
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load();
    for (const auto& [from, to] : ends) benchmark::DoNotOptimize(search(from, to));
    allocations += g_allocations.load() - before;
  }
  ReportPerSearch(state, allocations);
}

void BM_BoostAStarMonaco(benchmark::State& state) { RunBoostAStar(state, MonacoGraph()); }
void BM_BoostAStarOldTown(benchmark::State& state) { RunBoostAStar(state, OldTownGraph()); }
void BM_BoostAStarMonacoHop(benchmark::State& state) { RunBoostAStar(state, MonacoGraph(), 200, 600); }

// --- Snapping -----------------------------------------------------------------

// The 30 m cell of the old town that lists the most edges, and how many.
std::tuple<int, int, int> DensestEdgeCell(const LocalStreetGraph& graph) {
  std::map<std::pair<int, int>, int> counts;
  for (const LocalStreetGraph::Edge& e : graph.Edges()) {
    const Vector2 a = graph.Nodes()[e.a], b = graph.Nodes()[e.b];
    for (int x = static_cast<int>(std::floor(std::min(a.x, b.x) / 30)); x <= std::floor(std::max(a.x, b.x) / 30); ++x) {
      for (int y = static_cast<int>(std::floor(std::min(a.y, b.y) / 30)); y <= std::floor(std::max(a.y, b.y) / 30);
           ++y) {
        ++counts[{x, y}];
      }
    }
  }
  auto best = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it->second > best->second) best = it;
  }
  return {best->first.first, best->first.second, best->second};
}

void BM_NearestEdgeDensestOldTownCell(benchmark::State& state) {
  const LocalStreetGraph& graph = OldTownGraph();
  const float radius = static_cast<float>(state.range(0));
  const auto [cx, cy, cellEdges] = DensestEdgeCell(graph);
  std::mt19937 random(kSeed);
  std::uniform_real_distribution<float> inCell(0, 30);
  std::vector<Vector2> points;
  for (int i = 0; i < 1024; ++i) points.push_back({cx * 30 + inCell(random), cy * 30 + inCell(random)});
  kemu::StickyEdge sticky;
  long long allocations = 0;
  for (auto _ : state) {
    const long long before = g_allocations.load();
    for (const Vector2& p : points) benchmark::DoNotOptimize(graph.NearestEdge(p, radius, sticky, 4));
    allocations += g_allocations.load() - before;
  }
  const double snaps = static_cast<double>(state.iterations()) * points.size();
  state.counters["time_per_snap"] = benchmark::Counter(
      static_cast<double>(points.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_snap"] = static_cast<double>(allocations) / snaps;
  state.counters["edges_listed_in_cell"] = cellEdges;
}

// --- Building -----------------------------------------------------------------

void BM_ParseMonacoText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kemu::ParseStreetNetwork(MonacoText()));
}

void BM_BuildMonacoGraphFromText(benchmark::State& state) {
  for (auto _ : state) {
    LocalStreetGraph graph = kemu::ParseStreetNetwork(MonacoText()).network.BuildGraph();
    benchmark::DoNotOptimize(graph.EdgeCount());
  }
}

}  // namespace

BENCHMARK(BM_FindPathMonaco)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAStarMonaco)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPathOldTown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAStarOldTown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPathMonacoHop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoostAStarMonacoHop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NearestEdgeDensestOldTownCell)->Arg(40)->Arg(120)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ParseMonacoText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildMonacoGraphFromText)->Unit(benchmark::kMillisecond);
