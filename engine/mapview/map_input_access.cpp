/*
 * Answers the map's pointer questions in layers: an installed hook comes first, then the raw
 * state, taken from an installed source or else from the current engine.
 */
#include "engine/mapview/map_input_access.h"

#include "engine/base/process_resets.h"
#include "engine/input/input.h"
#include "engine/mapview/map_input_hooks.h"
#include "engine/scene/engine.h"

namespace engine {
namespace {

// A function-local static is built on first use, so it is ready whatever order static initialisers
// run in.
MapInputAccess::RawSource& Source() {
  static MapInputAccess::RawSource source;
  return source;
}

// Only the registration done by the initialiser matters; the value is not read.
[[maybe_unused]] const bool kReset = ProcessResets::Add("MapInputAccess", &MapInputAccess::Reset);

MapRawInput FromEngineInput() {
  MapRawInput raw;
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return raw;
  const Input& input = Input::For(*engine);
  for (const Touch& t : input.touches())
    if (IsInProgress(t.phase)) raw.touches.push_back(t.position);
  raw.mousePosition = input.mousePosition();
  raw.mouseLeftHeld = input.GetMouseButton(MouseButton::Left);
  raw.wheelDelta = input.mouseScrollDelta().y;
  return raw;
}

}  // namespace

MapRawInput MapInputAccess::Raw() { return Source() ? Source()() : FromEngineInput(); }

int MapInputAccess::TouchCount() {
  if (MapInputHooks::hasTouchCount()) return MapInputHooks::TouchCount(0);
  const MapRawInput raw = Raw();
  // Fingers take precedence over the mouse; a held left button counts as one finger.
  if (!raw.touches.empty()) return static_cast<int>(raw.touches.size());
  return raw.mouseLeftHeld ? 1 : 0;
}

Vector2 MapInputAccess::InputPosition() {
  if (MapInputHooks::hasInputPosition()) return MapInputHooks::InputPosition({});
  const MapRawInput raw = Raw();
  return raw.touches.empty() ? raw.mousePosition : raw.touches.front();
}

void MapInputAccess::SetRawSource(RawSource source) { Source() = std::move(source); }

}  // namespace engine
