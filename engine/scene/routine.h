#pragma once
// Routines: resumable functions (C++20 coroutines) that advance once per frame.
//
//   Routine Blink(...) {
//     co_await WaitUnscaled(0.5);
//     co_await NextFrame();
//     co_await Child();            // resumes in the frame in which Child ends
//     co_await someLoadOperation;  // any std::shared_ptr<T> whose T has isDone()
//   }
//   component.StartRoutine(Blink(...));
//
// Contract:
// - Starting a routine runs it at once up to its first wait.
// - A wait other than EndOfFrame or a routine is checked from the frame after
//   the one it began in, in the routine phase (after Update, before
//   LateUpdate). An EndOfFrame wait resumes at the end of the frame it began
//   in, or of the next frame when it began in that end-of-frame phase or after
//   it. Awaiting a routine starts it at once; the parent resumes as soon as the
//   child ends, in the same phase.
// - A routine belongs to a component and is stopped when that component is
//   destroyed or its object deactivated. Stopping a routine stops the routines
//   it is waiting for. An exception escaping a routine is logged and ends it.
// - A routine handed to a RoutineStack (routine_stack.h) is stepped by its
//   owner instead; it and the children it awaits never touch the scheduler.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Component;
class RoutineScheduler;
class RoutineStack;

using RoutineId = std::uint64_t;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class WaitPhase { None, Frame, EndOfFrame, Child };

  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    RoutineId id = 0;
    std::function<bool()> ready;  // the current wait's condition
    std::int64_t waitFrame = 0;   // frame in which the current wait began
    WaitPhase phase = WaitPhase::None;
    std::coroutine_handle<> parent;  // resumed when this routine ends
    RoutineId childId = 0;
    bool finished = false;
    // Stack mode: the owner-stepped stack this routine runs on (no scheduler),
    // and the exception that ended it, which the stack rethrows to its owner.
    RoutineStack* stack = nullptr;
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // Lets `co_await` take a routine, a wait object or an async operation.
    template <typename T>
    decltype(auto) await_transform(T&& awaitable);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  // Hands the frame over to a scheduler or a stack, which owns it from then on.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// --- Waits -----------------------------------------------------------------

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
  double seconds = 0;
};  // game time
struct WaitUnscaled {
  double seconds = 0;
};  // unscaled real time, frame-quantised
struct WaitRealtime {
  double seconds = 0;
};  // real time since start-up, read each check
struct WaitUntil {
  std::function<bool()> condition;
};
struct WaitWhile {
  std::function<bool()> condition;
};

template <typename T>
concept AsyncLike = requires(const T& op) {
  { op.isDone() } -> std::convertible_to<bool>;
};

// A shared pointer to an asynchronous operation (scene load, HTTP exchange).
template <typename P>
concept AsyncPointer = requires {
  typename P::element_type;
}
&&AsyncLike<typename P::element_type>;

// A handle to a started routine; it reads as stopped once the routine ends.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(std::weak_ptr<RoutineScheduler*> scheduler, RoutineId id) : scheduler_(std::move(scheduler)), id_(id) {}
  RoutineId id() const { return id_; }
  bool IsRunning() const;
  void Stop();

 private:
  std::weak_ptr<RoutineScheduler*> scheduler_;
  RoutineId id_ = 0;
};

// Owns every routine frame of one engine and resumes them each frame.
class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Takes the routine, runs it to its first wait and returns its handle.
  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineId id);
  void StopAllOf(const Component* owner);
  bool IsRunning(RoutineId id) const;
  std::size_t CountOf(const Component* owner) const;
  std::size_t count() const;

  void ResumeFramePhase(std::int64_t frame);
  void ResumeEndOfFramePhase(std::int64_t frame);

  // Used by awaiters.
  std::int64_t currentFrame() const { return currentFrame_; }
  void SetCurrentFrame(std::int64_t f) { currentFrame_ = f; }
  Routine::Handle StartChild(Routine::Handle parent, Routine child);

 private:
  struct Entry {
    Routine::Handle handle;
    const Component* owner = nullptr;
    bool cancelled = false;
  };
  Entry* FindEntry(RoutineId id);
  const Entry* FindEntry(RoutineId id) const;
  RoutineId Register(const Component* owner, Routine::Handle h);
  void Resume(Entry& e);
  void Collect();
  void ResumePhase(Routine::WaitPhase phase, std::int64_t frame);

  std::vector<Entry> entries_;
  // Kept between frames so that a frame's walk allocates nothing; a walk
  // nested in another finds them taken and uses fresh ones.
  std::vector<RoutineId> dueScratch_;
  std::vector<Routine::Handle> doomedScratch_;
  RoutineId lastId_ = 0;
  int running_ = 0;  // resumption depth; frames are only destroyed at depth 0
  std::int64_t currentFrame_ = 0;
  std::shared_ptr<RoutineScheduler*> self_;
};

// --- Awaiters ----------------------------------------------------------------

namespace detail {

struct ConditionAwaiter {
  Routine::promise_type* promise;
  std::function<bool()> condition;
  Routine::WaitPhase phase;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

struct ChildAwaiter {
  Routine child;
  bool finishedAtOnce = false;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

ConditionAwaiter MakeAwaiter(Routine::promise_type& p, NextFrame);
ConditionAwaiter MakeAwaiter(Routine::promise_type& p, EndOfFrame);
ConditionAwaiter MakeAwaiter(Routine::promise_type& p, WaitSeconds w);
ConditionAwaiter MakeAwaiter(Routine::promise_type& p, WaitUnscaled w);
ConditionAwaiter MakeAwaiter(Routine::promise_type& p, WaitRealtime w);
ConditionAwaiter MakeAwaiter(Routine::promise_type& p, WaitUntil w);
ConditionAwaiter MakeAwaiter(Routine::promise_type& p, WaitWhile w);

}  // namespace detail

template <typename T>
decltype(auto) Routine::promise_type::await_transform(T&& awaitable) {
  using D = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<D, Routine>) {
    return detail::ChildAwaiter{std::forward<T>(awaitable)};
  } else if constexpr (AsyncPointer<D>) {
    const std::shared_ptr<typename D::element_type>& op = awaitable;  // the lambda keeps its own copy
    return detail::MakeAwaiter(*this, WaitUntil{[op] { return !op || op->isDone(); }});
  } else {
    return detail::MakeAwaiter(*this, std::forward<T>(awaitable));
  }
}

}  // namespace engine
