#include "engine/scene/routine_stack.h"

namespace engine {

RoutineStack::RoutineStack(Routine root) { Reset(std::move(root)); }

RoutineStack::~RoutineStack() { Clear(); }

void RoutineStack::Reset(Routine root) {
  Clear();
  if (root.valid()) frames_.push_back(root.Release());
}

bool RoutineStack::Step() { return !frames_.empty(); }  // stepping comes with the stack's promise support

void RoutineStack::Clear() {
  while (!frames_.empty()) {
    frames_.back().destroy();
    frames_.pop_back();
  }
}

}  // namespace engine
