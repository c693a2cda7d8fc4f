#include "engine/physics/body_sweep.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/collider_overlap.h"
#include "engine/physics/trigger_contacts.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

constexpr int kSlides = 4;        // contacts handled per step (a corner takes two)
constexpr int kHalvings = 24;     // the contact's place to 2^-24 of a sample's stretch
constexpr int kMaxSamples = 256;  // along one motion; a tiny shape moving far may skip thin walls
constexpr float kGroundCos = 0.7f;  // surfaces up to about 45 degrees hold a body up

bool IsSolid(const Collider& c) { return !c.isTrigger && c.isActiveAndEnabled(); }

// Takes out of `v` what points into the surface of normal `n`.
Vector3 WithoutPush(Vector3 v, Vector3 n) {
  const float into = Vector3::Dot(v, n);
  return into < 0 ? v - n * into : v;
}

}  // namespace

void BodySweep::Gather(GameObject& body, Vector3 from, Vector3 motion) {
  body_ = &body;
  shapes_.clear();
  obstacles_.clear();
  for (const auto& c : body.components())
    if (auto* shape = dynamic_cast<Collider*>(c.get()); shape && IsSolid(*shape)) shapes_.push_back(shape);
  if (shapes_.empty()) return;
  // The box the shapes sweep through, from where the body is to the end of the motion.
  body.transform().SetPosition(from);
  Bounds path = ShapesBounds();
  Bounds end = path;
  end.center += motion;
  path.Encapsulate(end);
  for (Collider* c : TriggerContacts::For(body.engine()).colliders())
    if (&c->gameObject() != &body && IsSolid(*c) && c->bounds().Intersects(path)) obstacles_.push_back(c);
}

Collider* BodySweep::Overlapping(Vector3 at, bool skipBlockers) {
  body_->transform().SetPosition(at);
  for (Collider* o : obstacles_) {
    if (skipBlockers && std::find(blockers_.begin(), blockers_.end(), o) != blockers_.end()) continue;
    for (const Collider* s : shapes_)
      if (CollidersOverlap(*s, *o)) return o;
  }
  return nullptr;
}

BodySweep::Span BodySweep::FirstOverlap(Vector3 from, Vector3 motion) {
  // Samples closer than half the shapes' thinnest side: whatever the path
  // crosses overlaps for at least that long, so no sample steps over it.
  const Vector3 size = ShapesBounds().size();
  const float stride = std::max(0.5f * std::min({size.x, size.y, size.z}), 1e-3f);
  const int samples = std::clamp(static_cast<int>(std::ceil(motion.magnitude() / stride)), 1, kMaxSamples);
  for (int i = 1; i <= samples; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(samples);
    if (Overlapping(from + motion * f, true)) return {static_cast<float>(i - 1) / static_cast<float>(samples), f};
  }
  return {1, -1};
}

Bounds BodySweep::ShapesBounds() const {
  Bounds b = shapes_.front()->bounds();
  for (const Collider* s : shapes_) b.Encapsulate(s->bounds());
  return b;
}

Vector3 BodySweep::NormalOf(const Collider& surface, Vector3 motion) const {
  const Vector3 c = ShapesBounds().center;
  const Vector3 away = c - surface.ClosestPoint(c);
  // A centre inside the surface gives no direction: back the way it came.
  if (away.sqrMagnitude() > 1e-12f) return away.normalized();
  return motion.sqrMagnitude() > 0 ? (motion * -1.0f).normalized() : Vector3::up();
}

void BodySweep::FindBlockers(Vector3 at) {
  blockers_.clear();
  body_->transform().SetPosition(at);
  for (Collider* o : obstacles_)
    for (const Collider* s : shapes_)
      if (CollidersOverlap(*s, *o)) {
        blockers_.push_back(o);
        break;
      }
}

BodySweep::Outcome BodySweep::Move(GameObject& body, Vector3 from, Vector3 motion, Vector3& velocity) {
  Gather(body, from, motion);
  Outcome out{from};
  if (shapes_.empty()) {
    out.position = from + motion;
    body.transform().SetPosition(out.position);
    return out;
  }
  auto grounding = [&](Vector3 n) {
    if (n.y >= kGroundCos) out.grounded = true;
  };
  FindBlockers(from);
  for (const Collider* b : blockers_) {
    const Vector3 n = NormalOf(*b, motion);
    motion = WithoutPush(motion, n);
    velocity = WithoutPush(velocity, n);
    grounding(n);
  }
  for (int slide = 0; slide < kSlides && motion.sqrMagnitude() > 1e-14f; ++slide) {
    auto [clear, hit] = FirstOverlap(out.position, motion);
    if (hit < 0) {
      out.position += motion;
      break;
    }
    for (int i = 0; i < kHalvings; ++i) {
      const float mid = (clear + hit) * 0.5f;
      (Overlapping(out.position + motion * mid, true) ? hit : clear) = mid;
    }
    Collider* surface = Overlapping(out.position + motion * hit, true);
    out.position += motion * clear;
    if (!surface) break;  // a sliver too thin to find again: stop at the clear point
    body.transform().SetPosition(out.position);
    const Vector3 n = NormalOf(*surface, motion);
    motion = WithoutPush(motion * (1.0f - clear), n);
    velocity = WithoutPush(velocity, n);
    grounding(n);
    blockers_.push_back(surface);
  }
  body.transform().SetPosition(out.position);
  return out;
}

}  // namespace engine
