#pragma once
// Triangle mesh as data. Triangles are index triples, clockwise seen from the
// front (so a face's normal is Cross(b - a, c - a) in this left-handed world).
// Setters reject inconsistent data with an error log and keep the old value.

#include <string>
#include <vector>

#include "engine/base/bounds.h"
#include "engine/base/math.h"

namespace engine {

class Mesh {
 public:
  std::string name;

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<int>& triangles() const { return triangles_; }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }

  // Replacing the vertices drops triangles that no longer fit, and normals
  // and uvs of another length, so the mesh never indexes past its vertices.
  void SetVertices(std::vector<Vector3> v);
  bool SetTriangles(std::vector<int> t);    // count a multiple of 3, every index < vertexCount
  bool SetNormals(std::vector<Vector3> n);  // empty or one per vertex
  bool SetUVs(std::vector<Vector2> uv);     // empty or one per vertex
  void Clear();

  // Box around the vertices (empty at the origin without vertices).
  void RecalculateBounds();
  // Area-weighted average of the face normals around each vertex.
  void RecalculateNormals();

 private:
  // Empty or one per vertex; logs and refuses otherwise.
  bool FitsVertices(std::size_t count, const char* what) const;

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<int> triangles_;
  Bounds bounds_;
};

}  // namespace engine
