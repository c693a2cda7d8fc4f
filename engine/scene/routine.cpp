/*
 * Drives routines from their first run to the destruction of their frames. A wait stores its
 * phase, starting frame and condition in the promise; the scheduler's phase passes read these and
 * resume what is due. A routine awaiting another is resumed directly by the child's final
 * suspension, not by a pass. Stopping only marks an entry, and Collect frees marked and finished
 * frames once no routine is running. Routines may start or stop others while they run, so entries
 * are found again by id rather than held by pointer.
 */
#include "engine/scene/routine.h"

#include <algorithm>
#include <exception>

#include "engine/base/log.h"
#include "engine/scene/routine_stack.h"
#include "engine/scene/time.h"

namespace engine {

// Returning the parent's handle transfers control straight to it, so it continues in the same
// phase. The finished child stays suspended until it is collected. Without a parent, control goes
// back to whoever called resume.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  p.finished = true;
  if (p.parent) {
    auto parent = std::exchange(p.parent, {});
    auto parentHandle = Handle::from_address(parent.address());
    auto& pp = parentHandle.promise();
    pp.phase = WaitPhase::None;
    pp.childId = 0;
    return parent;
  }
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  // On a stack the exception is kept for the owner. Otherwise it is logged here and the routine
  // still reaches its final suspension, so a waiting parent continues as if the child had ended
  // normally.
  if (stack) {
    exception = std::current_exception();
    return;
  }
  try {
    throw;
  } catch (const std::exception& ex) {
    Log::Error(std::string("[Routine] A routine stopped with an exception: ") + ex.what());
  } catch (...) {
    Log::Error("[Routine] A routine stopped with an unknown exception.");
  }
}

bool RoutineHandle::IsRunning() const {
  auto s = scheduler_.lock();
  return s && *s && (*s)->IsRunning(id_);
}

void RoutineHandle::Stop() {
  if (auto s = scheduler_.lock(); s && *s) (*s)->Stop(id_);
}

RoutineScheduler::RoutineScheduler() : self_(std::make_shared<RoutineScheduler*>(this)) {}

// The shared pointer is cleared before the frames go, so a RoutineHandle used by a destructor
// running in this loop finds no scheduler.
RoutineScheduler::~RoutineScheduler() {
  *self_ = nullptr;
  for (auto& e : entries_) e.handle.destroy();
}

RoutineId RoutineScheduler::Register(const Component* owner, Routine::Handle h) {
  auto& p = h.promise();
  p.scheduler = this;
  // Ids start at 1, which leaves 0 free to mean no child.
  p.id = ++lastId_;
  entries_.push_back({h, owner, false});
  return p.id;
}

RoutineScheduler::Entry* RoutineScheduler::FindEntry(RoutineId id) {
  for (auto& e : entries_)
    if (e.handle.promise().id == id) return &e;
  return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::FindEntry(RoutineId id) const {
  for (const auto& e : entries_)
    if (e.handle.promise().id == id) return &e;
  return nullptr;
}

void RoutineScheduler::Resume(Entry& e) {
  Routine::Handle h = e.handle;  // the entry may move while the routine runs
  ++running_;
  h.resume();
  --running_;
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  if (!routine.valid()) return {};
  const RoutineId id = Register(owner, routine.Release());
  Resume(*FindEntry(id));
  // Frees a routine that ended in its first run. If another routine made this call, the outermost
  // caller collects later.
  Collect();
  return RoutineHandle(self_, id);
}

Routine::Handle RoutineScheduler::StartChild(Routine::Handle parent, Routine child) {
  if (!child.valid()) return {};
  const Entry* parentEntry = FindEntry(parent.promise().id);
  // The child takes its parent's owner, so StopAllOf reaches both.
  const RoutineId id = Register(parentEntry ? parentEntry->owner : nullptr, child.Release());
  Routine::Handle h = FindEntry(id)->handle;
  Resume(*FindEntry(id));
  return h;
}

void RoutineScheduler::Stop(RoutineId id) {
  Entry* e = FindEntry(id);
  if (!e) return;
  e->cancelled = true;
  // Read before the recursive call, whose Collect may erase the entry and destroy its frame.
  const RoutineId child = e->handle.promise().childId;
  if (child) Stop(child);
  Collect();
}

void RoutineScheduler::StopAllOf(const Component* owner) {
  for (auto& e : entries_)
    if (e.owner == owner) e.cancelled = true;
  Collect();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  const Entry* e = FindEntry(id);
  return e && !e->cancelled && !e->handle.promise().finished;
}

std::size_t RoutineScheduler::CountOf(const Component* owner) const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.owner == owner && !e.cancelled && !e.handle.promise().finished;
  }));
}

std::size_t RoutineScheduler::count() const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const Entry& e) { return !e.cancelled && !e.handle.promise().finished; }));
}

void RoutineScheduler::ResumePhase(Routine::WaitPhase phase, std::int64_t frame) {
  // In frame 10 the frame phase accepts waits begun in frame 9 or earlier, while the end-of-frame
  // phase also accepts those begun in frame 10.
  currentFrame_ = frame;
  // A frame wait is due from the next frame; an end-of-frame wait in its own.
  const std::int64_t latestWaitFrame = phase == Routine::WaitPhase::EndOfFrame ? frame : frame - 1;
  // The due ids are fixed before anything runs, so an end-of-frame wait begun during this pass is
  // left for the next frame.
  std::vector<RoutineId> due = std::move(dueScratch_);
  due.clear();
  for (const auto& e : entries_) {
    const auto& p = e.handle.promise();
    if (!e.cancelled && !p.finished && p.phase == phase && p.waitFrame <= latestWaitFrame) due.push_back(p.id);
  }
  for (RoutineId id : due) {
    Entry* e = FindEntry(id);
    if (!e || e->cancelled) continue;
    auto& p = e->handle.promise();
    if (p.finished || p.phase != phase || p.waitFrame > latestWaitFrame) continue;
    // A condition that does not hold leaves the wait untouched, to be tested again next frame.
    if (p.ready && !p.ready()) continue;
    // Cleared before resuming, because the routine may store its next wait while it runs.
    p.phase = Routine::WaitPhase::None;
    p.ready = nullptr;
    Resume(*e);
  }
  dueScratch_ = std::move(due);
  Collect();
}

void RoutineScheduler::ResumeFramePhase(std::int64_t frame) { ResumePhase(Routine::WaitPhase::Frame, frame); }

void RoutineScheduler::ResumeEndOfFramePhase(std::int64_t frame) { ResumePhase(Routine::WaitPhase::EndOfFrame, frame); }

void RoutineScheduler::Collect() {
  // Destroying a frame that is still executing would be undefined behaviour, so nested calls leave
  // the work to the outermost one.
  if (running_ > 0) return;
  auto dead = [](const Entry& e) { return e.cancelled || e.handle.promise().finished; };
  std::vector<Routine::Handle> doomed = std::move(doomedScratch_);
  doomed.clear();
  for (auto& e : entries_)
    if (dead(e)) doomed.push_back(e.handle);
  if (!doomed.empty()) {
    // Entries go before their frames: destructors of a routine's locals may call back into the
    // scheduler, which must not find destroyed handles.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), dead), entries_.end());
    for (auto h : doomed) h.destroy();  // may end routines and collect again: the scratch is not ours meanwhile
    doomed.clear();
  }
  doomedScratch_ = std::move(doomed);
}

namespace detail {

void ConditionAwaiter::await_suspend(Routine::Handle h) noexcept {
  auto& p = h.promise();
  p.ready = std::move(condition);
  p.phase = phase;
  // A routine on a stack has no scheduler, and the stack does not read this value.
  p.waitFrame = p.scheduler ? p.scheduler->currentFrame() : 0;
}

// Returning false resumes the awaiting routine immediately.
bool ChildAwaiter::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  if (p.stack) {
    if (!child.valid()) return false;
    p.phase = Routine::WaitPhase::Child;
    p.stack->Push(child.Release());  // the stack runs it as soon as this frame has suspended
    return true;
  }
  if (!p.scheduler) return false;
  Routine::Handle c = p.scheduler->StartChild(h, std::move(child));
  if (!c || c.promise().finished) return false;  // ended at once: go on without waiting
  // Linked only after the child's first run. A child that ends during that run has no parent to
  // transfer to, so control returns here and the parent isn't resumed twice.
  c.promise().parent = h;
  p.childId = c.promise().id;
  p.phase = Routine::WaitPhase::Child;
  return true;
}

ConditionAwaiter MakeAwaiter(Routine::promise_type& p, NextFrame) { return {&p, nullptr, Routine::WaitPhase::Frame}; }

ConditionAwaiter MakeAwaiter(Routine::promise_type& p, EndOfFrame) {
  return {&p, nullptr, Routine::WaitPhase::EndOfFrame};
}

ConditionAwaiter MakeAwaiter(Routine::promise_type& p, WaitSeconds w) {
  // The deadline is fixed when the wait begins: 0.5 seconds from time 2.0 holds at the first check
  // at or after 2.5. A wait of zero still lasts until the next frame.
  const double until = Time::time() + w.seconds;
  return {&p, [until] { return Time::time() >= until; }, Routine::WaitPhase::Frame};
}

ConditionAwaiter MakeAwaiter(Routine::promise_type& p, WaitUnscaled w) {
  const double until = Time::unscaledTime() + w.seconds;
  return {&p, [until] { return Time::unscaledTime() >= until; }, Routine::WaitPhase::Frame};
}

ConditionAwaiter MakeAwaiter(Routine::promise_type& p, WaitRealtime w) {
  const double until = Time::realtimeSinceStartup() + w.seconds;
  return {&p, [until] { return Time::realtimeSinceStartup() >= until; }, Routine::WaitPhase::Frame};
}

ConditionAwaiter MakeAwaiter(Routine::promise_type& p, WaitUntil w) {
  return {&p, std::move(w.condition), Routine::WaitPhase::Frame};
}

ConditionAwaiter MakeAwaiter(Routine::promise_type& p, WaitWhile w) {
  auto c = std::move(w.condition);
  return {&p, [c] { return !c(); }, Routine::WaitPhase::Frame};
}

}  // namespace detail
}  // namespace engine
