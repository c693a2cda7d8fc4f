#pragma once
// Whether two colliders' shapes overlap now, touching included: spheres by
// their centres' distance, a sphere and a box by the box's closest point,
// two oriented boxes by separating axes. Shapes of other kinds count by
// their world boxes.

namespace engine {

class Collider;

bool CollidersOverlap(const Collider& a, const Collider& b);

}  // namespace engine
