#pragma once
// The map's input controller: one finger drags the map, two fingers pinch
// the zoom, the wheel and a double tap zoom too. Every zoom change is first
// put to OnValidateZoom with its source; a refused change moves nothing
// (neither zoom nor centre), and the pinch goes on from where it started, so
// the validator may itself put the view at a limit.
//
// Input is read through MapInputAccess: the hooked touch count decides how
// many fingers the map sees, the raw source gives their positions.

#include <functional>

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace engine {

class MapView;

enum class MapZoomSource { Gesture, Wheel, DoubleTap };

const char* ToString(MapZoomSource source);

class MapInputController : public Component {
 public:
  bool allowUserControl = true;    // one-finger dragging moves the map; default true
  bool allowZoom = true;           // pinch, wheel and double tap zoom; default true
  bool zoomInOnDoubleTap = true;   // a double tap zooms in one level; default true
  float wheelZoomStep = 0.25f;     // zoom levels per wheel step; default 0.25
  double doubleTapMaxSec = 0.3;    // the second tap must follow within this; default 0.3 s
  float tapMaxMovePx = 20;         // a tap moves less than this; default 20 px
  float dragMapPxPerScreenPx = 1;  // map pixels moved per screen pixel dragged; default 1

  // Asked before any zoom change; true lets it happen. Unset: every change passes.
  std::function<bool(MapZoomSource, float newZoom)> OnValidateZoom;

 protected:
  void Update() override;
  void OnDisable() override;

 private:
  bool TryZoom(MapView& view, MapZoomSource source, float newZoom);
  void Pinch(MapView& view, Vector2 a, Vector2 b);
  void Drag(MapView& view, Vector2 position);
  void Taps(MapView& view, int count, Vector2 position, double now);

  bool pinching_ = false;
  float pinchStartDistance_ = 0;
  float pinchStartZoom_ = 0;
  bool dragging_ = false;
  Vector2 lastPosition_;
  bool wasDown_ = false;
  Vector2 downPosition_;
  double downTime_ = 0;
  bool movedSinceDown_ = false;
  double lastTapTime_ = -1;
  Vector2 lastTapPosition_;
};

}  // namespace engine
