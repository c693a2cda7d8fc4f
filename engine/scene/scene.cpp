/*
 * Finds a scene's root objects by filtering the engine's whole object list; an unloaded scene
 * yields none.
 */
#include "engine/scene/scene.h"

#include "engine/scene/engine.h"

namespace engine {

std::vector<GameObject*> Scene::GetRootObjects() const {
  std::vector<GameObject*> roots;
  if (!loaded_) return roots;
  for (const auto& o : engine_->objects())
    if (!o->isDestroyed() && !o->transform().parent() && o->scene() == this) roots.push_back(o.get());
  return roots;
}

}  // namespace engine
