#pragma once
// A transform's whole parent chain (position, rotation and scale of every
// level) as matrices, and boxes carried out of its local space.

#include "engine/base/bounds.h"
#include "engine/base/matrix.h"

namespace engine {

class Transform;

Matrix4x4 LocalToWorldMatrix(const Transform& t);
Matrix4x4 WorldToLocalMatrix(const Transform& t);
// World box around the eight corners of `local` carried through `t`.
Bounds TransformBounds(const Transform& t, const Bounds& local);

}  // namespace engine
