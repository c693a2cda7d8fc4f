#include "game/routes/local_street_graph.h"

// Nearest-edge snapping. The answer is defined by a scan of the whole
// (2r + 1)^2 block of 30 m cells in order (x outer, y inner; each cell's list in
// edge order), where the first edge met at the smallest distance wins. An edge
// is first met in the lowest cell of its bounding box inside the block, so the
// same winner is the smallest (distance, that cell, edge id). That lets the
// scan start at the centre cell and stop at the first ring of cells that lies
// farther than the best distance so far: every edge within reach of the block
// is listed in the cell of its closest point. Only when nothing lies within
// the block's inscribed circle is the whole block scanned.

#include <algorithm>
#include <cmath>

namespace kemu {
namespace {

using engine::Vector2;

// Where edge-grid cell `i` begins along one axis, metres.
double CellStart(std::int64_t i) { return static_cast<double>(i) * double{LocalStreetGraph::EdgeCell}; }

}  // namespace

struct LocalStreetGraph::SnapScan {
  Vector2 p;
  CellRange block;  // the cells the answer is defined over
  CellRange cells;  // the block clipped to the cells that list edges
  std::int64_t centreX, centreY, radius;
  EdgeSnap best;
  std::int64_t bestCellX = 0, bestCellY = 0;  // first listing of the best edge
  float slack = 0;                            // rounding allowance when comparing a cell's distance with an edge's
};

Vector2 LocalStreetGraph::Project(Vector2 p, int edgeId, float& t) const {
  t = 0;
  if (edgeId < 0 || edgeId >= EdgeCount()) return p;
  const EdgeSegment& s = segments_[edgeId];
  if (s.l2 > 1e-6f) t = std::clamp(Vector2::Dot(p - s.a, s.ab) / s.l2, 0.0f, 1.0f);
  return s.a + s.ab * t;
}

void LocalStreetGraph::ConsiderEdge(int id, SnapScan& scan) const {
  float t = 0;
  const Vector2 q = Project(scan.p, id, t);
  const float d = Vector2::Distance(scan.p, q);
  EdgeSnap& best = scan.best;
  if (!(d <= best.dist)) return;
  const std::int64_t cellX = std::max<std::int64_t>(segments_[id].cellX0, scan.block.x0);
  const std::int64_t cellY = std::max<std::int64_t>(segments_[id].cellY0, scan.block.y0);
  if (d == best.dist && std::tie(cellX, cellY, id) >= std::tie(scan.bestCellX, scan.bestCellY, best.edgeId)) {
    return;
  }
  best = {false, id, t, q, d};
  scan.bestCellX = cellX;
  scan.bestCellY = cellY;
}

void LocalStreetGraph::ScanCell(std::int64_t x, std::int64_t y, SnapScan& scan) const {
  const auto it = edgeGrid_.find(Key(static_cast<int>(x), static_cast<int>(y)));
  if (it == edgeGrid_.end()) return;
  for (const int id : it->second) ConsiderEdge(id, scan);
}

// Rings of cells around the centre, nearest first; a cell or ring farther
// than the best distance so far cannot hold a closer (or tied) edge.
void LocalStreetGraph::ScanNearestRings(SnapScan& scan) const {
  const CellRange& c = scan.cells;
  const double px = scan.p.x, py = scan.p.y;
  auto cellDistance = [&](std::int64_t x, std::int64_t y) {
    const double dx = std::max({CellStart(x) - px, 0.0, px - CellStart(x + 1)});
    const double dy = std::max({CellStart(y) - py, 0.0, py - CellStart(y + 1)});
    return std::sqrt(dx * dx + dy * dy);
  };
  auto visit = [&](std::int64_t x, std::int64_t y) {
    if (y < c.y0 || y > c.y1) return;
    if (cellDistance(x, y) > static_cast<double>(scan.best.dist) + scan.slack) return;
    ScanCell(x, y, scan);
  };
  for (std::int64_t k = 0; k <= scan.radius; ++k) {
    const std::int64_t x0 = scan.centreX - k, x1 = scan.centreX + k;
    const std::int64_t y0 = scan.centreY - k, y1 = scan.centreY + k;
    if (x0 < c.x0 && x1 > c.x1 && y0 < c.y0 && y1 > c.y1) break;  // past every listed cell
    const double ringDistance = std::min({cellDistance(x0, scan.centreY), cellDistance(x1, scan.centreY),
                                          cellDistance(scan.centreX, y0), cellDistance(scan.centreX, y1)});
    if (k > 0 && ringDistance > static_cast<double>(scan.best.dist) + scan.slack) break;
    for (std::int64_t x = std::max(x0, c.x0); x <= std::min(x1, c.x1); ++x) {
      if (x == x0 || x == x1) {
        for (std::int64_t y = std::max(y0, c.y0); y <= std::min(y1, c.y1); ++y) visit(x, y);
      } else {
        visit(x, y0);
        if (y1 != y0) visit(x, y1);
      }
    }
  }
}

void LocalStreetGraph::ScanWholeBlock(SnapScan& scan) const {
  for (std::int64_t x = scan.cells.x0; x <= scan.cells.x1; ++x) {
    for (std::int64_t y = scan.cells.y0; y <= scan.cells.y1; ++y) ScanCell(x, y, scan);
  }
}

EdgeSnap LocalStreetGraph::NearestEdge(Vector2 p, float maxDist, int preferEdge, float stickiness) const {
  SnapScan scan;
  scan.p = p;
  scan.best.point = p;
  if (IsEmpty()) return scan.best;
  const double rCells = std::ceil(static_cast<double>(maxDist) / EdgeCell);
  scan.radius = rCells >= 1 ? static_cast<std::int64_t>(std::min(rCells, double(kCellLimit))) : 1;
  scan.centreX = CellOf(p.x / EdgeCell);
  scan.centreY = CellOf(p.y / EdgeCell);
  scan.block = {scan.centreX - scan.radius, scan.centreY - scan.radius, scan.centreX + scan.radius,
                scan.centreY + scan.radius};
  scan.cells = {std::max(scan.block.x0, gridBounds_.x0), std::max(scan.block.y0, gridBounds_.y0),
                std::min(scan.block.x1, gridBounds_.x1), std::min(scan.block.y1, gridBounds_.y1)};
  scan.slack = 0.01f + 4e-6f * std::max(std::fabs(p.x), std::fabs(p.y));

  for (size_t i = 0; i < oversizedEdges_.size(); ++i) {
    if (oversizedCells_[i].Intersects(scan.block)) ConsiderEdge(oversizedEdges_[i], scan);
  }
  ScanNearestRings(scan);
  // The rings are complete only within the circle that fits in the block.
  const double inscribed = std::min({p.x - CellStart(scan.block.x0), CellStart(scan.block.x1 + 1) - p.x,
                                     p.y - CellStart(scan.block.y0), CellStart(scan.block.y1 + 1) - p.y});
  if (scan.best.edgeId < 0 || static_cast<double>(scan.best.dist) + scan.slack > inscribed) {
    ScanWholeBlock(scan);
  }

  EdgeSnap best = scan.best;
  if (preferEdge >= 0 && preferEdge < EdgeCount() && EdgeCellsOf(edges_[preferEdge]).Intersects(scan.block)) {
    float t = 0;
    const Vector2 q = Project(p, preferEdge, t);
    const float d = Vector2::Distance(p, q);
    if (d <= maxDist && d <= best.dist + stickiness) best = {false, preferEdge, t, q, d};
  }
  best.found = best.edgeId >= 0 && best.dist <= maxDist;
  return best;
}

EdgeSnap LocalStreetGraph::NearestEdge(Vector2 p, float maxDist, StickyEdge& sticky, float stickiness) const {
  const bool sameBuild = sticky.graphId == Id() && sticky.graphVersion == Version();
  const EdgeSnap snap = NearestEdge(p, maxDist, sameBuild ? sticky.edgeId : -1, stickiness);
  sticky = snap.found ? StickyEdge{Id(), Version(), snap.edgeId} : StickyEdge{};
  return snap;
}

}  // namespace kemu
