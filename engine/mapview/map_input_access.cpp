#include "engine/mapview/map_input_access.h"

namespace engine {
namespace {

struct Slots {
  MapInputAccess::TouchCountHook touchCount;
  MapInputAccess::InputPositionHook inputPosition;
  MapInputAccess::RawSource raw;
};

Slots& S() {
  static Slots s;
  return s;
}

}  // namespace

MapRawInput MapInputAccess::Raw() { return S().raw ? S().raw() : MapRawInput{}; }

int MapInputAccess::TouchCount() {
  if (S().touchCount) return S().touchCount();
  const MapRawInput raw = Raw();
  if (!raw.touches.empty()) return static_cast<int>(raw.touches.size());
  return raw.mouseLeftHeld ? 1 : 0;
}

Vector2 MapInputAccess::InputPosition() {
  if (S().inputPosition) return S().inputPosition();
  const MapRawInput raw = Raw();
  return raw.touches.empty() ? raw.mousePosition : raw.touches.front();
}

void MapInputAccess::SetTouchCountHook(TouchCountHook hook) { S().touchCount = std::move(hook); }
void MapInputAccess::SetInputPositionHook(InputPositionHook hook) { S().inputPosition = std::move(hook); }
void MapInputAccess::SetRawSource(RawSource source) { S().raw = std::move(source); }
void MapInputAccess::Reset() { S() = Slots{}; }

}  // namespace engine
