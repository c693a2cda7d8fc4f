#pragma once
// The trigger contacts of one engine (what TriggerListener promises): the
// colliders that are enabled on active objects, the pairs whose enter was
// heard and whose exit was not yet, and the check the physics world runs
// after its fixed steps (physics_world.h).
//
// The check sorts the colliders' world boxes along x and sweeps them (the
// broad phase), then tests the shapes of the pairs whose boxes meet. Its
// buffers keep their size, so a frame without new colliders allocates
// nothing. Pairs are ordered by the colliders' creation, so listeners hear
// them in the same order on every run.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/bounds.h"
#include "engine/scene/engine.h"

namespace engine {

class Collider;

class TriggerContacts final : public EngineModuleState {
 public:
  explicit TriggerContacts(Engine& engine);

  // The engine's contacts, made (and handed to its physics world) on first use.
  static TriggerContacts& For(Engine& engine) { return engine.ModuleState<TriggerContacts>(); }

  // A collider was enabled on an active object / is leaving (disabled,
  // deactivated, destroyed): its contacts end, heard by the other side.
  void Add(Collider& collider);
  void Remove(Collider& collider);

  // The check of the physics phase.
  void Check();

  // The colliders enabled on active objects, in the order they were enabled.
  const std::vector<Collider*>& colliders() const { return colliders_; }
  std::size_t contactCount() const { return contacts_.size(); }
  bool AreTouching(const Collider& a, const Collider& b) const;

 private:
  struct Pair {
    Collider* a = nullptr;  // the one created first
    Collider* b = nullptr;
    std::uint64_t keyA = 0, keyB = 0;
    bool operator<(const Pair& o) const { return keyA != o.keyA ? keyA < o.keyA : keyB < o.keyB; }
    bool operator==(const Pair& o) const { return keyA == o.keyA && keyB == o.keyB; }
    bool Involves(const Collider* c) const { return a == c || b == c; }
  };
  struct Candidate {
    Collider* collider;
    Bounds box;
  };
  static Pair MakePair(Collider* x, Collider* y);

  void Gather();
  void Sweep();
  void Diff();
  void Dispatch();
  void Enter(const Pair& p);
  void Exit(const Pair& p);
  void EraseContact(const Pair& p);

  std::vector<Collider*> colliders_;      // enabled, in the order they were enabled
  std::vector<Candidate> candidates_;     // this check's, by min x
  std::vector<Pair> found_;               // overlapping now, sorted
  std::vector<Pair> contacts_;            // enter heard, exit not yet, sorted
  std::vector<Pair> entering_, exiting_;  // this check's, emptied (a = null) when a side leaves
};

}  // namespace engine
