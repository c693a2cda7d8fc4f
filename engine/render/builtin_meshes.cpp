/*
 * Generates five fixed shapes as read-only meshes. Each build function adds vertices to a
 * MeshBuilder, joins their indices into triangles with a hint of which way is out, and ends with
 * Finish, which moves the arrays into a Mesh. Round shapes step around the vertical axis through
 * Around and close the ring with a repeated vertex, so that u can run from 0 to 1. The finished
 * meshes sit in one static array indexed by PrimitiveType, and lookup by name ends there too.
 */
#include "engine/render/builtin_meshes.h"

#include <array>
#include <cmath>
#include <vector>

namespace engine {

namespace {

constexpr int kSegments = 24;  // around the vertical axis
constexpr int kRings = 16;     // sphere latitude bands

// Collects vertices and orients every triangle so its face normal agrees with
// an outward hint; shapes then never depend on hand-checked winding.
class MeshBuilder {
 public:
  // The three arrays grow together, so the returned index is valid in each. Normals are normalized
  // here, which lets callers pass any non-zero direction.
  int Add(Vector3 p, Vector3 n, Vector2 uv) {
    pos_.push_back(p);
    nrm_.push_back(n.normalized());
    uv_.push_back(uv);
    return static_cast<int>(pos_.size()) - 1;
  }
  void Tri(int a, int b, int c, Vector3 outward) {
    const Vector3 face = Vector3::Cross(pos_[b] - pos_[a], pos_[c] - pos_[a]);
    // A threshold rather than a test for zero, because the sine of a float pi is not exactly 0 and
    // the lower pole's vertices differ by tiny amounts.
    if (face.sqrMagnitude() < 1e-12f) return;  // collapsed at a pole or apex
    // Swapping two corners reverses the winding, so the cross product of the stored triangle's
    // edges points along the hint.
    if (Vector3::Dot(face, outward) < 0) std::swap(b, c);
    tris_.insert(tris_.end(), {a, b, c});
  }
  // The corners must follow the rim, since the split runs along a-c. Each half is oriented and
  // dropped on its own, so a quad with one collapsed side still yields a triangle.
  void Quad(int a, int b, int c, int d, Vector3 outward) {  // a-b-c-d around the rim
    Tri(a, b, c, outward);
    Tri(a, c, d, outward);
  }
  // Moves the arrays out, so it must be the last call on a builder.
  std::shared_ptr<const Mesh> Finish(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->SetVertices(std::move(pos_));
    m->SetNormals(std::move(nrm_));
    m->SetUVs(std::move(uv_));
    m->SetTriangles(std::move(tris_));
    m->RecalculateBounds();
    return m;
  }
  Vector3 at(int i) const { return pos_[static_cast<std::size_t>(i)]; }

 private:
  std::vector<Vector3> pos_, nrm_;
  std::vector<Vector2> uv_;
  std::vector<int> tris_;
};

// Step 0 lies on +z and step 6 of 24 on +x; step kSegments returns to the start, up to rounding.
Vector3 Around(float radius, int j, float y) {
  const float phi = 2.0f * kPi * static_cast<float>(j) / kSegments;
  return {radius * std::sin(phi), y, radius * std::cos(phi)};
}

std::shared_ptr<const Mesh> BuildQuad() {
  MeshBuilder b;
  const Vector3 n{0, 0, -1};
  int v0 = b.Add({-0.5f, -0.5f, 0}, n, {0, 0}), v1 = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
  int v2 = b.Add({0.5f, 0.5f, 0}, n, {1, 1}), v3 = b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
  b.Quad(v0, v1, v2, v3, n);
  return b.Finish("Quad");
}

std::shared_ptr<const Mesh> BuildCube() {
  MeshBuilder b;
  const std::array<Vector3, 6> normals = {Vector3{1, 0, 0},  Vector3{-1, 0, 0}, Vector3{0, 1, 0},
                                          Vector3{0, -1, 0}, Vector3{0, 0, 1},  Vector3{0, 0, -1}};
  for (const Vector3& n : normals) {
    // Top and bottom need a fixed u because up is parallel to their normal and the cross product
    // would be zero. On the four sides v comes out as up, so textures stand upright.
    const Vector3 u = std::fabs(n.y) > 0.5f ? Vector3{1, 0, 0} : Vector3::Cross(Vector3::up(), n);
    const Vector3 v = Vector3::Cross(n, u);
    const Vector3 c = n * 0.5f;
    // Every face gets its own four vertices, 24 in all, because a shared corner could hold only
    // one normal and the edges would shade round.
    int a = b.Add(c - u * 0.5f - v * 0.5f, n, {0, 0}), d = b.Add(c + u * 0.5f - v * 0.5f, n, {1, 0});
    int e = b.Add(c + u * 0.5f + v * 0.5f, n, {1, 1}), f = b.Add(c - u * 0.5f + v * 0.5f, n, {0, 1});
    b.Quad(a, d, e, f, n);
  }
  return b.Finish("Cube");
}

std::shared_ptr<const Mesh> BuildSphere() {
  MeshBuilder b;
  std::vector<std::vector<int>> grid(kRings + 1, std::vector<int>(kSegments + 1));
  for (int i = 0; i <= kRings; ++i) {
    // Runs from the top down: i = 0 is y = 0.5 with v = 1, i = 8 the equator, i = 16 is y = -0.5
    // with v = 0.
    const float theta = kPi * static_cast<float>(i) / kRings;
    for (int j = 0; j <= kSegments; ++j) {
      const Vector3 p = Around(0.5f * std::sin(theta), j, 0.5f * std::cos(theta));
      // The sphere is centred on the origin, so a position is also its normal's direction.
      grid[i][j] = b.Add(p, p, {static_cast<float>(j) / kSegments, 1.0f - static_cast<float>(i) / kRings});
    }
  }
  for (int i = 0; i < kRings; ++i)
    for (int j = 0; j < kSegments; ++j) {
      const Vector3 mid = (b.at(grid[i][j]) + b.at(grid[i + 1][j + 1])) * 0.5f;
      b.Quad(grid[i][j], grid[i][j + 1], grid[i + 1][j + 1], grid[i + 1][j], mid);
    }
  return b.Finish("Sphere");
}

// A flat disc at height y facing `n`, fanned from its centre.
void Cap(MeshBuilder& b, float y, Vector3 n) {
  // The cap has vertices of its own because those of the side, at the same places, carry sideways
  // normals.
  const int centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
  std::vector<int> rim;
  for (int j = 0; j <= kSegments; ++j) {
    const Vector3 p = Around(0.5f, j, y);
    rim.push_back(b.Add(p, n, {p.x + 0.5f, p.z + 0.5f}));
  }
  for (int j = 0; j < kSegments; ++j) b.Tri(centre, rim[j], rim[j + 1], n);
}

std::shared_ptr<const Mesh> BuildCylinder() {
  MeshBuilder b;
  std::vector<int> lo, hi;
  for (int j = 0; j <= kSegments; ++j) {
    const Vector3 l = Around(0.5f, j, -1.0f), h = Around(0.5f, j, 1.0f);
    const Vector3 n{l.x, 0, l.z};
    const float u = static_cast<float>(j) / kSegments;
    lo.push_back(b.Add(l, n, {u, 0}));
    hi.push_back(b.Add(h, n, {u, 1}));
  }
  for (int j = 0; j < kSegments; ++j) {
    const Vector3 mid = (b.at(lo[j]) + b.at(hi[j + 1])) * 0.5f;
    b.Quad(lo[j], lo[j + 1], hi[j + 1], hi[j], {mid.x, 0, mid.z});
  }
  Cap(b, 1.0f, Vector3::up());
  Cap(b, -1.0f, -Vector3::up());
  return b.Finish("Cylinder");
}

std::shared_ptr<const Mesh> BuildCone() {
  MeshBuilder b;
  for (int j = 0; j < kSegments; ++j) {
    const Vector3 p0 = Around(0.5f, j, -0.5f), p1 = Around(0.5f, j + 1, -0.5f);
    // mid is about 0.496 long, so the fixed 0.25 in the normal keeps the slope close to 1 : 0.5.
    const Vector3 mid = (p0 + p1) * 0.5f;
    // Side normal of a cone of radius 0.5 and height 1: radial 1, vertical 0.5.
    const Vector3 n{mid.x, 0.25f, mid.z};
    const float u0 = static_cast<float>(j) / kSegments, u1 = static_cast<float>(j + 1) / kSegments;
    const int a = b.Add(p0, n, {u0, 0}), c = b.Add(p1, n, {u1, 0});
    // One apex vertex per segment: each side triangle has its own normal, and its tip takes the u
    // halfway between its base corners.
    const int apex = b.Add({0, 0.5f, 0}, n, {(u0 + u1) * 0.5f, 1});
    b.Tri(a, c, apex, n);
  }
  Cap(b, -0.5f, -Vector3::up());
  return b.Finish("Cone");
}

}  // namespace

const char* ToString(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Quad:
      return "Quad";
    case PrimitiveType::Cube:
      return "Cube";
    case PrimitiveType::Sphere:
      return "Sphere";
    case PrimitiveType::Cylinder:
      return "Cylinder";
    case PrimitiveType::Cone:
      return "Cone";
  }
  // Reached only by a value outside the enum.
  return "";
}

std::shared_ptr<const Mesh> BuiltinMeshes::Get(PrimitiveType type) {
  // Built on first use and immutable afterwards, so engines may share them.
  static const std::array<std::shared_ptr<const Mesh>, 5> meshes = {BuildQuad(), BuildCube(), BuildSphere(),
                                                                    BuildCylinder(), BuildCone()};
  // The array's order must match the enum's; a new shape needs its entry at the same position and
  // a larger array size.
  return meshes[static_cast<std::size_t>(type)];
}

// The match is exact, including case. The first name that matches builds all five meshes through
// Get.
std::shared_ptr<const Mesh> BuiltinMeshes::Find(const std::string& name) {
  for (PrimitiveType t :
       {PrimitiveType::Quad, PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Cylinder, PrimitiveType::Cone})
    if (name == ToString(t)) return Get(t);
  return nullptr;
}

}  // namespace engine
