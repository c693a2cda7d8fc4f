/*
 * Composes each transform's matrix with its ancestors' by recursion, the parent's on the left so
 * that the local step applies first.
 */
#include "engine/scene/transform_space.h"

#include "engine/scene/transform.h"

namespace engine {

Matrix4x4 LocalToWorldMatrix(const Transform& t) {
  const Matrix4x4 local = Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
  return t.parent() ? LocalToWorldMatrix(*t.parent()) * local : local;
}

Matrix4x4 WorldToLocalMatrix(const Transform& t) { return LocalToWorldMatrix(t).inverse(); }

// Corners go through TransformPoint, so no matrix is built here.
Bounds TransformBounds(const Transform& t, const Bounds& local) {
  return MapCorners(local, [&](Vector3 p) { return t.TransformPoint(p); });
}

}  // namespace engine
