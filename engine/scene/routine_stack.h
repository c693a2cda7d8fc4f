#pragma once
// A routine stepped by its owner instead of the scheduler: the owner calls
// Step once per frame and decides what an exception means.
//
//   RoutineStack pila(Secuencia());
//   while (pila.Step()) co_await NextFrame{};   // Step may throw
//
// Contract:
// - The stack holds the root and the routines it waits for, innermost on top.
//   Step advances the top routine. Awaiting a routine pushes it and runs it at
//   once; a routine that ends is popped and its parent resumed at once, in the
//   same Step. Any other wait (NextFrame, WaitUnscaled, WaitUntil, ...) ends
//   the Step; later Steps resume the routine once that wait's condition holds,
//   checked at each Step (a one-frame wait holds at the next Step).
// - Step returns true while the root has not ended, false once it has (and
//   for an empty stack).
// - An exception escaping any routine of the stack leaves Step: every frame of
//   the stack is destroyed first, so the stack is empty afterwards. Nothing is
//   logged: the owner reports it.
// - Destroying the stack destroys the frames it still holds, innermost first.
// Routines on a stack never touch the scheduler; a routine started on the
// scheduler never joins a stack. A routine of the stack must not step, reset
// or destroy its own stack (a nested Step is refused and logged).

#include <vector>

#include "engine/scene/routine.h"

namespace engine {

class RoutineStack {
 public:
  RoutineStack() = default;
  explicit RoutineStack(Routine root);
  ~RoutineStack();
  RoutineStack(const RoutineStack&) = delete;
  RoutineStack& operator=(const RoutineStack&) = delete;

  // Drops what the stack holds and takes `root`; it first runs at the next Step.
  void Reset(Routine root);
  bool Step();
  bool empty() const { return frames_.empty(); }
  std::size_t depth() const { return frames_.size(); }

 private:
  friend struct detail::ChildAwaiter;
  void Push(Routine::Handle frame);
  bool Run();
  void Clear();
  std::vector<Routine::Handle> frames_;
  bool stepping_ = false;
};

}  // namespace engine
