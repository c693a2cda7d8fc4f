#pragma once
// Builds scene objects from an object template (object_template.h): one
// object per node, with the node's name, tag, active flag and local pose, a
// box mesh (MeshFilter + MeshRenderer, or a SkinnedMeshRenderer) with its
// materials, a box collider and an animator with the node's parameters.
//
// Instances are independent objects, but every instance of one template
// draws the template's one mesh and starts on its shared materials; a
// renderer asked for its own material (Renderer::material()) gets a copy, as
// always, and the others keep theirs.

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/templates/object_template.h"

namespace engine {

// The root of a new instance under `parent` (keeping the template's local
// pose), or at the scene root when `parent` is nullptr. Objects are made in
// `parent`'s engine, else in the current one.
GameObject* Instantiate(const ObjectTemplate& source, Transform* parent = nullptr);
GameObject* Instantiate(Engine& engine, const ObjectTemplate& source, Transform* parent = nullptr);

}  // namespace engine
