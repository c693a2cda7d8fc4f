#pragma once
// Planar street graph in flat local metres (x east, y north of a reference
// point) with node merging, nearest-edge snapping and A* search.
//
// Points closer than the merge tolerance share a node (looked up in a 4 m
// grid); edges are undirected, unique per node pair and indexed in a 30 m grid
// by their bounding box, so merging and snapping cost the same on any graph
// size. FindPath snaps both ends onto their nearest edges, joins them to the
// graph as two virtual nodes and runs A* with the straight-line distance to the
// snapped goal as heuristic over a binary min-heap with lazy deletion.
//
// The graph only grows: nodes and edges are never removed or moved, so ids
// stay valid for the graph's lifetime. Main thread only: FindPath reuses its
// search buffers, so a search allocates nothing once they have grown.

#include <cfloat>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/math.h"
#include "game/routes/route_geometry.h"

namespace kemu {

// Where a snapped position stood last time: an edge together with the graph
// build it belongs to, so that it is never read against another graph.
struct StickyEdge {
  std::uint64_t graphId = 0;       // LocalStreetGraph::Id() of the edge's graph; 0 = none
  std::uint64_t graphVersion = 0;  // that graph's Version() when the edge was found
  int edgeId = -1;                 // edge id in that graph; -1 = none
};

// Result of NearestEdge. When the nearest edge lies beyond the search radius,
// `found` is false but the other fields still describe that edge.
struct EdgeSnap {
  bool found = false;     // an edge lies within the radius
  int edgeId = -1;        // nearest edge; -1 when none was met
  float t = 0;            // fraction along the edge from its node a, 0..1
  engine::Vector2 point;  // closest point of the edge; the query point when none
  float dist = FLT_MAX;   // metres from the query point to `point`
};

// A path found by FindPath; reuse one object across searches to keep its buffer.
struct StreetPath {
  std::vector<engine::Vector2> points;  // snapped start .. snapped goal, then the goal itself
  float lengthMeters = 0;               // sum of the point-to-point distances
};

class LocalStreetGraph {
 public:
  struct Edge {
    int a = 0;      // first node id, as passed to AddEdge
    int b = 0;      // second node id
    float len = 0;  // straight-line length, metres
  };

  static constexpr float NodeCell = 4.0f;   // node-grid cell side, metres
  static constexpr float EdgeCell = 30.0f;  // edge-grid cell side, metres

  // `mergeToleranceMeters` is raised to 0.1 when smaller.
  LocalStreetGraph(double referenceLat, double referenceLon, float mergeToleranceMeters);
  LocalStreetGraph(LocalStreetGraph&&) noexcept = default;
  LocalStreetGraph& operator=(LocalStreetGraph&&) noexcept = default;
  LocalStreetGraph(const LocalStreetGraph&) = delete;
  LocalStreetGraph& operator=(const LocalStreetGraph&) = delete;

  int NodeCount() const { return static_cast<int>(nodes_.size()); }
  int EdgeCount() const { return static_cast<int>(edges_.size()); }
  // True when there is no edge; nodes alone do not count.
  bool IsEmpty() const { return edges_.empty(); }

  double RefLat() const { return refLat_; }
  double RefLon() const { return refLon_; }
  double MetersPerDegLat() const { return mPerDegLat_; }
  double MetersPerDegLon() const { return mPerDegLon_; }
  float MergeTolerance() const { return mergeTolerance_; }

  // Identity of this graph object, unique in the process and fixed for its
  // lifetime (a graph moved from gets a new one), and a counter of the edges it
  // has gained; together they tell whether an edge id still means the same here.
  std::uint64_t Id() const { return id_.value; }
  std::uint64_t Version() const { return version_; }

  engine::Vector2 ToLocal(double lat, double lon) const;
  engine::Vector2 ToLocal(GeoPoint p) const { return ToLocal(p.lat, p.lon); }
  GeoPoint ToGeo(engine::Vector2 p) const;

  // Every point becomes (or reuses) a node; segment i gets an edge only when
  // i >= skipFirstSegments. Fewer than 2 points add nothing. A point that is
  // not a finite number breaks the line there instead of joining its neighbours.
  void AddPolyline(std::span<const GeoPoint> points, int skipFirstSegments = 0);
  int GetOrAddNode(engine::Vector2 p);
  // Rejects self-loops, repeated pairs (either order), pairs under 0.01 m and
  // ids that are not nodes of this graph.
  void AddEdge(int a, int b);

  // 64-bit key of a grid cell: x in the high half, y as unsigned in the low half.
  static std::int64_t Key(int x, int y);

  // Nearest edge within the (2r + 1)^2 block of 30 m cells around p, with
  // r = max(1, ceil(maxDist / 30)). A preferred edge wins while it is no more
  // than `stickiness` metres farther than the nearest one (and within maxDist).
  EdgeSnap NearestEdge(engine::Vector2 p, float maxDist, int preferEdge = -1, float stickiness = 0) const;
  // Same, preferring the sticky edge only when it came from this very graph
  // build; `sticky` becomes the edge found, or none when nothing was found.
  EdgeSnap NearestEdge(engine::Vector2 p, float maxDist, StickyEdge& sticky, float stickiness) const;
  // Closest point of the edge's segment to p; t from node a. An unknown edge
  // gives p itself and t = 0.
  engine::Vector2 Project(engine::Vector2 p, int edgeId, float& t) const;

  // Shortest path from `start` to `goal`, both snapped within `maxSnap` metres.
  // The path runs from the snapped start through graph nodes to the snapped
  // goal and ends at `goal`; points within 0.05 m of the previous one are
  // dropped. False (and an empty path) when an end does not snap, the ends are
  // not connected, or fewer than 2 points remain.
  bool FindPath(engine::Vector2 start, engine::Vector2 goal, float maxSnap, StreetPath& path);

  const std::vector<engine::Vector2>& Nodes() const { return nodes_; }
  const std::vector<Edge>& Edges() const { return edges_; }
  const std::vector<int>& Adjacency(int node) const { return adjacency_[node]; }

 private:
  // Binary min-heap on priority; children of entry i at 2i + 1 and 2i + 2.
  // Equal priorities never swap. Stale entries are left in and skipped by the
  // caller. Entries hold id and priority side by side so a comparison reads
  // one cache line.
  class MinHeap {
   public:
    void Push(int id, float priority);
    int Pop();  // only when Count() > 0
    int Count() const { return static_cast<int>(entries_.size()); }
    void Clear() { entries_.clear(); }

   private:
    struct Entry {
      float pri;
      int id;
    };
    std::vector<Entry> entries_;
  };

  // Per-node search state, valid for the search whose stamps it carries: the
  // search's seen stamp once g and cameFrom are set, its closed stamp once the
  // node is closed; anything else means untouched by this search.
  struct SearchSlot {
    float g = 0;              // best cost found so far
    int cameFrom = -1;        // predecessor on that best path
    std::uint32_t stamp = 0;  // 2 x generation (seen) or 2 x generation + 1 (closed)
  };

  // Fresh id for every object; a moved-from object gets a new one.
  struct Serial {
    std::uint64_t value;
    Serial();
    Serial(Serial&& other) noexcept;
    Serial& operator=(Serial&& other) noexcept;
  };

  // An edge's segment as Project uses it, kept beside the edge list so that a
  // snap reads one record per candidate.
  struct EdgeSegment {
    engine::Vector2 a;   // position of node a
    engine::Vector2 ab;  // node b minus node a
    float l2;            // |ab|^2
    int cellX0;          // lowest 30 m cell of the edge's bounding box
    int cellY0;
  };

  // Adjacency packed for the search: per node, its neighbours in the order of
  // its adjacency list, with the edge length and the neighbour's position.
  struct Neighbour {
    int node;
    float len;
    engine::Vector2 pos;
  };

  struct CellRange {
    std::int64_t x0, y0, x1, y1;  // inclusive
    bool Intersects(const CellRange& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
  };

  struct SnapScan;

  // Cell coordinates stay well inside int so that neighbours never overflow.
  static constexpr std::int64_t kCellLimit = std::int64_t{1} << 30;
  // floor(v) as a cell coordinate, saturated (NaN gives 0) so that far or
  // broken coordinates never overflow.
  static int CellOf(float v);

  CellRange EdgeCellsOf(const Edge& e) const;
  void RegisterEdgeCells(int edgeId);
  void ConsiderEdge(int id, SnapScan& scan) const;
  void ScanCell(std::int64_t x, std::int64_t y, SnapScan& scan) const;
  void ScanNearestRings(SnapScan& scan) const;
  void ScanWholeBlock(SnapScan& scan) const;
  bool RunSearch(const EdgeSnap& start, const EdgeSnap& goal);
  void BeginSearch();
  void PackAdjacency();
  void LabelComponents();
  void Relax(int from, int to, float cost, engine::Vector2 toPos, engine::Vector2 goalPos);
  void AssemblePath(engine::Vector2 goal, engine::Vector2 sp, engine::Vector2 gp, StreetPath& path);

  double refLat_;
  double refLon_;
  double mPerDegLat_;
  double mPerDegLon_;

  std::vector<engine::Vector2> nodes_;
  std::vector<Edge> edges_;
  std::vector<std::vector<int>> adjacency_;
  float mergeTolerance_;
  std::unordered_map<std::int64_t, std::vector<int>> nodeGrid_;
  std::unordered_map<std::int64_t, std::vector<int>> edgeGrid_;
  std::unordered_set<std::int64_t> edgeKeys_;

  // Edges whose bounding box spans too many cells to list in each one (a far
  // outlier point in the data would otherwise fill millions of cells); they are
  // checked against the scanned block instead.
  std::vector<int> oversizedEdges_;
  std::vector<CellRange> oversizedCells_;
  // Cells that list any edge, so a scan never walks empty space.
  CellRange gridBounds_{0, 0, -1, -1};

  Serial id_;
  std::uint64_t version_ = 0;

  std::vector<EdgeSegment> segments_;

  // Rebuilt by the first search after the graph changed. The search numbers
  // nodes in a space-filling order of their position so that nodes near each
  // other sit near each other in memory; ids only name nodes, so the order
  // changes nothing in the search but its cache misses.
  std::vector<int> packedIndex_;            // node id -> search index
  std::vector<engine::Vector2> packedPos_;  // search index -> position
  std::vector<int> component_;              // search index -> connected part
  std::vector<int> neighbourStart_;
  std::vector<Neighbour> neighbours_;
  std::uint64_t packedVersion_ = ~std::uint64_t{0};
  std::vector<SearchSlot> slots_;
  std::uint32_t seenStamp_ = 0;
  std::uint32_t closedStamp_ = 1;
  MinHeap open_;
  std::vector<engine::Vector2> reversed_;
};

}  // namespace kemu
