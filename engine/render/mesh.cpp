/*
 * Holds the vertex data and keeps the triangle indices within it, which lets RecalculateNormals
 * index without checks. Vertices therefore go in first, then triangles, normals and uvs, which are
 * checked against them. Bounds and normals are not refreshed by the setters; call the Recalculate
 * methods after changing the shape.
 */
#include "engine/render/mesh.h"

#include <string>
#include <utility>

#include "engine/base/log.h"

namespace engine {

namespace {

std::string Label(const Mesh& m) { return "[Mesh] '" + m.name + "': "; }

}  // namespace

void Mesh::SetVertices(std::vector<Vector3> v) {
  vertices_ = std::move(v);
  const std::size_t n = vertices_.size();
  // Only the length is compared: moving the same number of vertices keeps the old normals.
  if (normals_.size() != n) normals_.clear();
  if (uv_.size() != n) uv_.clear();
  // One index out of range drops the whole list, not just its triangle.
  for (int i : triangles_)
    if (i < 0 || static_cast<std::size_t>(i) >= n) {
      triangles_.clear();
      break;
    }
}

bool Mesh::SetTriangles(std::vector<int> t) {
  if (t.size() % 3 != 0) {
    Log::Error(Label(*this) + "triangle list has " + std::to_string(t.size()) + " indices; give three per triangle.");
    return false;
  }
  // The full list is checked before anything is stored, so a bad index near the end leaves no
  // partial change.
  for (int i : t)
    if (i < 0 || i >= vertexCount()) {
      Log::Error(Label(*this) + "triangle index " + std::to_string(i) + " is outside the " +
                 std::to_string(vertexCount()) + " vertices; set the vertices first.");
      return false;
    }
  triangles_ = std::move(t);
  return true;
}

bool Mesh::FitsVertices(std::size_t count, const char* what) const {
  if (count == 0 || count == vertices_.size()) return true;
  Log::Error(Label(*this) + "needs one " + what + " per vertex (" + std::to_string(vertices_.size()) + "), got " +
             std::to_string(count) + ".");
  return false;
}

bool Mesh::SetNormals(std::vector<Vector3> n) {
  if (!FitsVertices(n.size(), "normal")) return false;
  normals_ = std::move(n);
  return true;
}

bool Mesh::SetUVs(std::vector<Vector2> uv) {
  if (!FitsVertices(uv.size(), "uv")) return false;
  uv_ = std::move(uv);
  return true;
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  triangles_.clear();
  bounds_ = {};
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  Bounds b = Bounds::FromMinMax(vertices_[0], vertices_[0]);
  for (const Vector3& v : vertices_) b.Encapsulate(v);
  bounds_ = b;
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size());
  for (std::size_t t = 0; t + 2 < triangles_.size(); t += 3) {
    const int a = triangles_[t], b = triangles_[t + 1], c = triangles_[t + 2];
    // The cross product is left unnormalized: its length is twice the triangle's area, so larger
    // faces weigh more. For a (0,0,0), b (0,1,0), c (1,0,0) it is (0,0,-1).
    const Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  for (Vector3& v : n) v = v.normalized();
  normals_ = std::move(n);
}

}  // namespace engine
