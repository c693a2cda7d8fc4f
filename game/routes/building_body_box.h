#pragma once
// A building's body as the route code measures it: the box, in the
// building's own space, around the renderers that make up the building
// itself. Labels, characters standing by ("NPC_") and the door ("Entrada")
// are not its body, whatever their case; neither are host characters, for
// the callers that ask. Boxes are taken in the building's own axes, so a
// building turned to its facade's bearing measures the same.

#include <optional>

#include "engine/base/bounds.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace kemu {

// Every renderer on `go` and below it, inactive ones included, leaving out
// the subtree of `skip`; nothing is gathered, so the walk costs no allocation.
template <typename Visit>
void ForEachRendererBelow(const engine::GameObject& go, const engine::GameObject* skip, Visit&& visit) {
  if (&go == skip || go.isDestroyed()) return;
  for (const auto& c : go.components()) {
    if (c->isDestroyed()) continue;
    if (auto* r = dynamic_cast<engine::Renderer*>(c.get())) visit(*r);
  }
  for (const engine::Transform* child : go.transform().children())
    ForEachRendererBelow(child->gameObject(), skip, visit);
}

// The renderer's box in the space of its ancestor `space`: the box around the
// eight corners of its own box, exact whatever the turn between the two.
engine::Bounds BoxIn(const engine::Transform& space, const engine::Renderer& r);

void EncapsulateInto(std::optional<engine::Bounds>& into, const engine::Bounds& box);

// Not a label, a character standing by or the door, by the object's name.
bool CountsForBuildingBody(const engine::GameObject& obj);

struct BuildingBodyFilter {
  const engine::GameObject* skip = nullptr;  // a subtree left out (the measuring host's own)
  bool activeOnly = false;                   // only renderers on objects active in the hierarchy
  bool withoutHosts = false;                 // leave out every host character's renderers
};

// The body's box in the building's local space; none without a renderer that counts.
std::optional<engine::Bounds> MeasureBuildingBody(const engine::GameObject& building, BuildingBodyFilter filter);

// The first transform tagged "Entrada" under `t` (itself included, inactive
// ones too), depth first; nullptr when there is none.
engine::Transform* FindEntrada(engine::Transform& t);

}  // namespace kemu
