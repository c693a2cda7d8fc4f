// The start of the drawn route: cut where it leaves the avatar's outline (plus
// a gap), then an arrow pointing the way, and the line resuming just beyond
// the arrow's tip.

#include "game/routes/route_drawing.h"

#include <algorithm>
#include <cmath>

#include "engine/render/mesh_filter.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"

namespace kemu {

namespace {

constexpr engine::Color kArrowBorderColor{0.2f, 0.08f, 0.02f, 0.95f};
constexpr float kMinArrowRouteInArrows = 1.5f;   // a shorter route gets no arrow
constexpr float kGapAfterArrowInWidths = 0.45f;  // line resumes this far beyond the arrow's tip

// Horizontal walk to `largo` along the route: index of the segment whose end
// reaches it and the point there; index -1 when the route is shorter.
struct PuntoEnRuta {
  int segment = -1;
  engine::Vector3 point{};
};

// `before` holds the length of the segments already passed. For points at x = 0, 3 and 7 and a
// `largo` of 5, the first segment covers 3 and the second reaches 7, so t = (5 - 3) / 4 = 0.5 and
// the result is segment 1 at x = 5.
PuntoEnRuta Recorrer(const std::vector<engine::Vector3>& points, float largo) {
  float before = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const engine::Vector3 a = points[i], b = points[i + 1];
    const float seg = RouteDrawing::DistanciaHorizontal(a, b);
    if (before + seg >= largo) {
      // A segment with almost no length yields its start, which avoids dividing by zero.
      const float t = seg <= 1e-6f ? 0.0f : engine::Clamp01((largo - before) / seg);
      return {static_cast<int>(i), a + (b - a) * t};
    }
    before += seg;
  }
  // An empty list or a single point has no segment and also ends here.
  return {};
}

// Visits the mesh and skinned renderers of `go` and its children, skipping
// inactive objects as GetComponentsInChildren does, without gathering them.
template <typename Visit>
void ForEachShownRenderer(const engine::GameObject& go, Visit& visit) {
  // Returning here skips the whole subtree, since children of an inactive object are inactive in
  // the hierarchy too.
  if (!go.activeInHierarchy()) return;
  for (const auto& c : go.components()) {
    if (c->isDestroyed()) continue;
    const engine::Component* component = c.get();
    if (const auto* mesh = dynamic_cast<const engine::MeshRenderer*>(component)) visit(mesh);
    if (const auto* skinned = dynamic_cast<const engine::SkinnedMeshRenderer*>(component)) visit(skinned);
  }
  for (const engine::Transform* child : go.transform().children()) ForEachShownRenderer(child->gameObject(), visit);
}

// The route from where it leaves the circle, in place; empty when it never does.
void CutFromRadius(std::vector<engine::Vector3>& points, engine::Vector3 centro, float radio) {
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const engine::Vector3 next = points[i + 1];
    // The first segment that ends on or outside the circle is the one to cut; a later return into
    // the circle is left alone.
    if (RouteDrawing::DistanciaHorizontal(next, centro) < radio) continue;
    // Where |a + t d - C| = radio on the segment, taking the exit root.
    const engine::Vector3 a = points[i];
    const float dx = next.x - a.x, dz = next.z - a.z;
    const float ax = a.x - centro.x, az = a.z - centro.z;
    const float f = dx * dx + dz * dz;
    // A segment with almost no length keeps t = 1, so the cut falls on its end, which is known to
    // be outside.
    float t = 1;
    if (f > 1e-8f) {
      const float b = 2 * (ax * dx + az * dz);
      const float disc = b * b - 4 * f * (ax * ax + az * az - radio * radio);
      // Around the origin with radius 5, a segment from x = 2 to x = 10 has f = 64, b = 32 and
      // disc = 6400, so t = (80 - 32) / 128 = 0.375 and the cut lies at x = 5. The inner limit
      // keeps a negative value out of the root, the outer one keeps the cut on the segment.
      t = std::clamp((std::sqrt(std::max(disc, 0.0f)) - b) / (2 * f), 0.0f, 1.0f);
    }
    // The cut point replaces the segment's start before the earlier points go, so the route begins
    // exactly there and the list keeps its storage.
    points[i] = a + (next - a) * t;
    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
  points.clear();
}

// The route from `largo` along it, in place; empty when it is shorter.
void CutFromLength(std::vector<engine::Vector3>& points, float largo) {
  const PuntoEnRuta r = Recorrer(points, largo);
  if (r.segment < 0) {
    points.clear();
    return;
  }
  // The segment's end always stays, so a successful cut leaves at least two points.
  points[static_cast<std::size_t>(r.segment)] = r.point;
  points.erase(points.begin(), points.begin() + r.segment);
}

}  // namespace

std::vector<engine::Vector3> RouteDrawing::CortarDesdeDistanciaRadial(const std::vector<engine::Vector3>& points,
                                                                      engine::Vector3 centro, float radio) {
  std::vector<engine::Vector3> out = points;
  CutFromRadius(out, centro, radio);
  return out;
}

engine::Vector3 RouteDrawing::PuntoALaDistancia(const std::vector<engine::Vector3>& points, float largo) {
  const PuntoEnRuta r = Recorrer(points, largo);
  if (r.segment >= 0) return r.point;
  // A route that is too short gives its last point, and an empty one the origin.
  return points.empty() ? engine::Vector3{} : points.back();
}

std::vector<engine::Vector3> RouteDrawing::CortarDesdeLongitud(const std::vector<engine::Vector3>& points,
                                                               float largo) {
  std::vector<engine::Vector3> out = points;
  CutFromLength(out, largo);
  return out;
}

float RouteDrawing::RadioNubaro(const engine::Transform* avatar) {
  if (!avatar) return 0;
  const double now = engine::Time::unscaledTime();
  // Spares a walk through the avatar's hierarchy at each call. The initial -1 forces a first
  // measurement, while a measured 0 counts as a valid result.
  if (nubaroRadioCache_ >= 0 && now < nubaroRadioT_) return nubaroRadioCache_;
  nubaroRadioT_ = now + RadioCacheSec;

  bool any = false;
  float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
  auto merge = [&](const engine::Renderer* r) {
    if (!r->enabled() || IsOwnPart(r->transform())) return;
    const engine::Bounds b = r->bounds();
    const engine::Vector3 lo = b.min(), hi = b.max();
    // The first renderer sets the box; starting from the zeros above would stretch it to the
    // world's origin.
    if (!any) {
      minX = lo.x, maxX = hi.x, minZ = lo.z, maxZ = hi.z;
      any = true;
      return;
    }
    minX = std::min(minX, lo.x), maxX = std::max(maxX, hi.x);
    minZ = std::min(minZ, lo.z), maxZ = std::max(maxZ, hi.z);
  };
  ForEachShownRenderer(avatar->gameObject(), merge);
  // A body 1.2 by 0.8 units gives 0.6. With no shown renderer the radius is 0, and only the
  // separation in line widths remains.
  nubaroRadioCache_ = any ? std::max(maxX - minX, maxZ - minZ) * 0.5f : 0.0f;
  return nubaroRadioCache_;
}

engine::Vector3 RouteDrawing::CentroVisualNubaro(const RouteDrawingContext& ctx) {
  if (!ctx.avatar) return {};
  return ctx.avatar->position() + ctx.avatarOffset.value_or(engine::Vector3{});
}

std::shared_ptr<engine::Mesh> RouteDrawing::MallaFlecha(float escala, float corrimientoZ) {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "KeMuFlechaRuta";
  // Tip, right corner, rear notch and left corner, lying flat in the x-z plane.
  const engine::Vector3 base[] = {{0, 0, 1}, {0.55f, 0, 0}, {0, 0, 0.22f}, {-0.55f, 0, 0}};
  std::vector<engine::Vector3> v;
  // Scaling about z = 0.5 moves the tip, and the shift makes up for it: the border's tip lands at
  // 0.5 * 1.18 + 0.5 - 0.09 = 1, the same as the fill's, while its rear corners reach back to
  // -0.18.
  for (const engine::Vector3& p : base)
    v.push_back({p.x * escala, p.y * escala, (p.z - 0.5f) * escala + 0.5f + corrimientoZ});
  mesh->SetVertices(std::move(v));
  mesh->SetNormals(std::vector<engine::Vector3>(4, engine::Vector3::up()));
  mesh->SetUVs({{0.5f, 1}, {1, 0}, {0.5f, 0.3f}, {0, 0}});
  // Two triangles share the edge from the tip to the notch, which leaves the rear open.
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});
  mesh->RecalculateBounds();
  return mesh;
}

engine::MeshRenderer* RouteDrawing::BuildArrowPart(const char* name, float escala, float corrimientoZ,
                                                   engine::Color color, int sortingOrder) {
  // The root must exist by now; AsegurarFlecha creates it before it asks for the parts.
  engine::GameObject* obj = engine::Engine::Current().CreateObject(name, &flechaRoot_->transform());
  obj->AddComponent<engine::MeshFilter>()->sharedMesh = MallaFlecha(escala, corrimientoZ);
  auto* r = obj->AddComponent<engine::MeshRenderer>();
  auto mat = NewRouteSpriteMaterial();
  mat->color = color;
  r->SetMaterial(std::move(mat));
  r->sortingOrder = sortingOrder;
  r->castShadows = false;
  r->receiveShadows = false;
  return r;
}

void RouteDrawing::AsegurarFlecha() {
  if (flechaRoot_) return;
  flechaRoot_ = engine::Engine::Current().CreateObject("RouteStartArrow", &owner_.transform());
  // The border is larger and set back, so it rims the fill with the same tip.
  BuildArrowPart("Borde", 1.18f, -0.09f, kArrowBorderColor, 3);
  BuildArrowPart("Relleno", 1, 0, settings_.lineColorA, 4);
}

void RouteDrawing::HideArrow() {
  if (flechaRoot_) flechaRoot_->SetActive(false);
}

void RouteDrawing::RecortarInicioYFlecha(std::vector<engine::Vector3>& points, float y,
                                         const RouteDrawingContext& ctx) {
  // Cleared first, so SetVisible cannot bring back an arrow from an earlier route if this one gets
  // none.
  flechaVisible_ = false;
  if (points.size() < 2 || !line_ || !ctx.avatar) {
    HideArrow();
    return;
  }
  // The lower limit keeps the arrow's length above zero when the line has no width yet.
  const float w = std::max(line_->widthMultiplier, 0.001f);
  const engine::Vector3 c = CentroVisualNubaro(ctx);
  const float gap = RadioNubaro(ctx.avatar) + w * settings_.separacionNubaroEnAnchos;
  // A route that already starts beyond the gap is left whole. One that never leaves it becomes
  // empty, fails the size check below and hides the arrow.
  if (DistanciaHorizontal(points.front(), c) < gap) CutFromRadius(points, c, gap);

  if (points.size() >= 2 && settings_.flechaDeInicio) {
    const float largo = w * settings_.flechaLargoEnAnchos;
    if (LongitudHorizontal(points) >= kMinArrowRouteInArrows * largo) {
      const engine::Vector3 tip = PuntoALaDistancia(points, largo);
      // Aiming at the point one arrow length along the route, not along its first segment, keeps
      // small bends near the start from turning the arrow aside.
      const engine::Vector3 d{tip.x - points.front().x, 0, tip.z - points.front().z};
      // A route that folds back on itself can bring this point onto the start, which leaves no
      // direction to look in.
      if (d.sqrMagnitude() >= 1e-6f) {
        AsegurarFlecha();
        engine::Transform& t = flechaRoot_->transform();
        t.SetPosition({points.front().x, y, points.front().z});
        t.SetRotation(engine::Quaternion::LookRotation(d, engine::Vector3::up()));
        // The fill is one unit long from z = 0 to its tip, so this scale makes it cover exactly
        // `largo` from the start.
        t.SetLocalScale({largo, 1, largo});
        flechaVisible_ = true;
        // Follows the line's present state, so a route applied while the line is hidden does not
        // show a lone arrow; SetVisible shows it later through flechaVisible_.
        flechaRoot_->SetActive(line_->enabled());
        CutFromLength(points, w * kGapAfterArrowInWidths + largo);
        return;
      }
    }
  }
  HideArrow();
}

}  // namespace kemu
