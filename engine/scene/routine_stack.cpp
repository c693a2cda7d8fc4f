#include "engine/scene/routine_stack.h"

#include <exception>
#include <utility>

#include "engine/base/log.h"

namespace engine {

RoutineStack::RoutineStack(Routine root) { Reset(std::move(root)); }

RoutineStack::~RoutineStack() { Clear(); }

void RoutineStack::Reset(Routine root) {
  Clear();
  if (root.valid()) Push(root.Release());
}

void RoutineStack::Push(Routine::Handle frame) {
  frame.promise().stack = this;
  frames_.push_back(frame);
}

bool RoutineStack::Step() {
  if (frames_.empty()) return false;
  if (stepping_) {
    Log::Error("[Routine] A routine stack was stepped from one of its own routines; the nested step is ignored.");
    return true;
  }
  stepping_ = true;
  try {
    const bool running = Run();
    stepping_ = false;
    return running;
  } catch (...) {
    stepping_ = false;
    Clear();
    throw;
  }
}

// Resumes the top routine when its wait holds, then keeps going down into
// children it awaits and back up into parents whose child ended, until some
// routine waits on something other than a routine or the root ends.
bool RoutineStack::Run() {
  auto& top = frames_.back().promise();
  if (top.phase == Routine::WaitPhase::Frame || top.phase == Routine::WaitPhase::EndOfFrame) {
    if (top.ready && !top.ready()) return true;
    top.phase = Routine::WaitPhase::None;
    top.ready = nullptr;
  }
  while (true) {
    const Routine::Handle h = frames_.back();
    h.resume();
    auto& p = h.promise();
    if (p.phase == Routine::WaitPhase::Child) continue;  // the child it awaits is on top now
    if (!p.finished) return true;
    const std::exception_ptr failure = std::exchange(p.exception, nullptr);
    frames_.pop_back();
    h.destroy();
    if (failure) std::rethrow_exception(failure);
    if (frames_.empty()) return false;
    frames_.back().promise().phase = Routine::WaitPhase::None;
  }
}

void RoutineStack::Clear() {
  while (!frames_.empty()) {
    const Routine::Handle h = frames_.back();
    frames_.pop_back();  // off the stack before its locals' destructors run
    h.destroy();
  }
}

}  // namespace engine
