/*
 * Keeps one replaceable callback for each input question, held in a function-local static so that
 * it exists on first use, even during another file's static initialisation. A setter stores its
 * callback with an owner pointer that is only compared, not dereferenced. A query runs the
 * callback if there is one and otherwise returns the caller's fallback.
 */
#include "engine/mapview/map_input_hooks.h"

#include <utility>

#include "engine/base/process_resets.h"

namespace engine {
namespace {

template <typename Fn>
struct Slot {
  const void* owner = nullptr;
  Fn fn;

  void Set(const void* o, Fn f) {
    owner = o;
    fn = std::move(f);
  }
  void Clear(const void* o) {
    if (owner != o) return;
    owner = nullptr;
    fn = nullptr;
  }
};

Slot<MapInputHooks::TouchCountFn>& TouchSlot() {
  static Slot<MapInputHooks::TouchCountFn> slot;
  return slot;
}

Slot<MapInputHooks::InputPositionFn>& PositionSlot() {
  static Slot<MapInputHooks::InputPositionFn> slot;
  return slot;
}

// The constant exists for its side effect: initialising it registers Reset at start-up.
[[maybe_unused]] const bool kReset = ProcessResets::Add("MapInputHooks", &MapInputHooks::Reset);

}  // namespace

void MapInputHooks::SetTouchCount(const void* owner, TouchCountFn fn) { TouchSlot().Set(owner, std::move(fn)); }
void MapInputHooks::ClearTouchCount(const void* owner) { TouchSlot().Clear(owner); }
bool MapInputHooks::hasTouchCount() { return static_cast<bool>(TouchSlot().fn); }
int MapInputHooks::TouchCount(int fallback) {
  // Copied: the hook may replace itself while it answers.
  auto fn = TouchSlot().fn;
  return fn ? fn() : fallback;
}

void MapInputHooks::SetInputPosition(const void* owner, InputPositionFn fn) {
  PositionSlot().Set(owner, std::move(fn));
}
void MapInputHooks::ClearInputPosition(const void* owner) { PositionSlot().Clear(owner); }
bool MapInputHooks::hasInputPosition() { return static_cast<bool>(PositionSlot().fn); }
Vector2 MapInputHooks::InputPosition(Vector2 fallback) {
  // Copied as in TouchCount: assigning the slot while its function runs would destroy the callable
  // being executed.
  auto fn = PositionSlot().fn;
  return fn ? fn() : fallback;
}

void MapInputHooks::Reset() {
  TouchSlot() = {};
  PositionSlot() = {};
}

}  // namespace engine
