#include "game/routes/building_body_box.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/base/matrix.h"
#include "game/routes/route_host_character.h"

namespace kemu {
namespace {

// The pose of `t` in the space of its ancestor `space`: the chain of local
// poses between them, nothing above.
engine::Matrix4x4 PoseIn(const engine::Transform& t, const engine::Transform& space) {
  const auto local = [](const engine::Transform& at) {
    return engine::Matrix4x4::TRS(at.localPosition(), at.localRotation(), at.localScale());
  };
  if (&t == &space) return engine::Matrix4x4::identity();
  engine::Matrix4x4 m = local(t);
  for (const engine::Transform* at = t.parent(); at && at != &space; at = at->parent()) m = local(*at) * m;
  return m;
}

// `lowerNeedle` is lower case; ASCII case folding, as the names are authored.
bool ContainsIgnoringCase(std::string_view text, std::string_view lowerNeedle) {
  const auto hit = std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
  return hit != text.end();
}

}  // namespace

// Centre and half extents go through the matrix directly: a world box's two
// extreme corners are not exact once the building is turned.
engine::Bounds BoxIn(const engine::Transform& space, const engine::Renderer& r) {
  const engine::Matrix4x4 m = PoseIn(r.transform(), space);
  const engine::Bounds local = r.localBounds();
  const engine::Vector3 e = local.extents;
  const auto row = [&](int i) {
    return std::fabs(m.m(i, 0)) * e.x + std::fabs(m.m(i, 1)) * e.y + std::fabs(m.m(i, 2)) * e.z;
  };
  return engine::Bounds::FromCenterExtents(m.MultiplyPoint3x4(local.center), {row(0), row(1), row(2)});
}

void EncapsulateInto(std::optional<engine::Bounds>& into, const engine::Bounds& box) {
  if (into) {
    into->Encapsulate(box);
  } else {
    into = box;
  }
}

bool CountsForBuildingBody(const engine::GameObject& obj) {
  const std::string_view name = obj.name();
  return !ContainsIgnoringCase(name, "label") && !ContainsIgnoringCase(name, "npc_") &&
         !ContainsIgnoringCase(name, "entrada");
}

std::optional<engine::Bounds> MeasureBuildingBody(const engine::GameObject& building, BuildingBodyFilter filter) {
  std::optional<engine::Bounds> box;
  ForEachRendererBelow(building, filter.skip, [&](const engine::Renderer& r) {
    const engine::GameObject& go = r.gameObject();
    if (filter.activeOnly && !go.activeInHierarchy()) return;
    if (filter.withoutHosts && RouteHostCharacter::FindOnOrAbove(go)) return;
    if (CountsForBuildingBody(go)) EncapsulateInto(box, BoxIn(building.transform(), r));
  });
  return box;
}

engine::Transform* FindEntrada(engine::Transform& t) {
  if (t.gameObject().CompareTag("Entrada")) return &t;
  for (engine::Transform* child : t.children())
    if (engine::Transform* found = FindEntrada(*child)) return found;
  return nullptr;
}

}  // namespace kemu
