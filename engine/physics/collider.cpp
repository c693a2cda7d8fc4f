#include "engine/physics/collider.h"

#include "engine/scene/game_object.h"

namespace engine {

int Collider::layer() const { return gameObject().layer(); }

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

}  // namespace engine
