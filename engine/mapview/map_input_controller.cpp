/*
 * Turns each frame's pointer state into drags, pinches, double taps and wheel steps on the MapView
 * of the same object. Update shows the input to Taps first, then routes it by finger count: two or
 * more pinch, one drags, and none clears both gestures. Zoom changes go through TryZoom, where
 * allowZoom or OnValidateZoom can refuse them.
 */
#include "engine/mapview/map_input_controller.h"

#include <cmath>

#include "engine/mapview/map_input_access.h"
#include "engine/mapview/map_view.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"

namespace engine {

const char* ToString(MapZoomSource source) {
  switch (source) {
    case MapZoomSource::Gesture:
      return "Gesture";
    case MapZoomSource::Wheel:
      return "Wheel";
    case MapZoomSource::DoubleTap:
      return "DoubleTap";
  }
  return "?";
}

bool MapInputController::TryZoom(MapView& view, MapZoomSource source, float newZoom) {
  if (!allowZoom || !std::isfinite(newZoom)) return false;
  // A zoom already reached counts as success without asking OnValidateZoom.
  if (std::fabs(newZoom - view.zoom()) < 1e-4f) return true;
  if (OnValidateZoom && !OnValidateZoom(source, newZoom)) return false;
  view.SetZoom(newZoom);
  return true;
}

void MapInputController::Pinch(MapView& view, Vector2 a, Vector2 b) {
  const float d = Vector2::Distance(a, b);
  if (!pinching_) {
    // Starting only above 1 pixel keeps the divisor below away from zero.
    pinching_ = d > 1.0f;
    pinchStartDistance_ = d;
    pinchStartZoom_ = view.zoom();
    return;
  }
  if (d <= 1.0f) return;
  // Measured from the start of the pinch, so rounding does not add up: fingers going from 100 to
  // 200 pixels apart add log2(2) = 1 level.
  TryZoom(view, MapZoomSource::Gesture, pinchStartZoom_ + std::log2(d / pinchStartDistance_));
}

void MapInputController::Drag(MapView& view, Vector2 position) {
  if (!dragging_) {
    dragging_ = true;
    lastPosition_ = position;
    return;
  }
  const Vector2 delta = position - lastPosition_;
  // Updated even while control is off, so turning it back on mid-drag does not make the map jump.
  lastPosition_ = position;
  if (!allowUserControl || delta.sqrMagnitude() < 1e-6f) return;
  // Dragging right pulls the map right: the centre moves west. Screen y runs up, tile y down.
  const double world = WebMercator::WorldSizePx(view.zoom());
  TilePoint n = WebMercator::GeoToNormalized(view.center());
  n.x -= delta.x * dragMapPxPerScreenPx / world;
  n.y += delta.y * dragMapPxPerScreenPx / world;
  const GeoPoint c = WebMercator::NormalizedToGeo(n);
  view.SetCenter(c.lon, c.lat);
}

void MapInputController::Taps(MapView& view, int count, Vector2 position, double now) {
  if (count == 1 && !wasDown_) {
    wasDown_ = true;
    downPosition_ = position;
    downTime_ = now;
    movedSinceDown_ = false;
  }
  if (count >= 1 && Vector2::Distance(position, downPosition_) > tapMaxMovePx) movedSinceDown_ = true;
  if (count >= 2) movedSinceDown_ = true;  // a pinch is not a tap
  if (count != 0 || !wasDown_) return;
  wasDown_ = false;
  if (movedSinceDown_ || now - downTime_ > doubleTapMaxSec) return;
  const bool second = lastTapTime_ >= 0 && now - lastTapTime_ <= doubleTapMaxSec &&
                      Vector2::Distance(position, lastTapPosition_) <= 2 * tapMaxMovePx;
  if (!second) {
    lastTapTime_ = now;
    lastTapPosition_ = position;
    return;
  }
  // -1 means no tap is waiting, so a third quick tap starts a new pair instead of zooming again.
  lastTapTime_ = -1;
  if (zoomInOnDoubleTap) TryZoom(view, MapZoomSource::DoubleTap, view.zoom() + 1.0f);
}

void MapInputController::Update() {
  MapView* view = gameObject().GetComponent<MapView>();
  if (!view) return;
  const int count = MapInputAccess::TouchCount();
  const Vector2 position = MapInputAccess::InputPosition();
  const MapRawInput raw = MapInputAccess::Raw();
  Taps(*view, count, position, Time::unscaledTime());
  if (count >= 2 && raw.touches.size() >= 2) {
    // When one finger lifts, the drag restarts from the remaining finger's position without a
    // jump.
    dragging_ = false;
    Pinch(*view, raw.touches[0], raw.touches[1]);
  } else if (count == 1) {
    pinching_ = false;
    Drag(*view, position);
  } else {
    pinching_ = false;
    dragging_ = false;
  }
  if (raw.wheelDelta != 0.0f) TryZoom(*view, MapZoomSource::Wheel, view->zoom() + raw.wheelDelta * wheelZoomStep);
}

void MapInputController::OnDisable() {
  pinching_ = false;
  dragging_ = false;
  wasDown_ = false;
  lastTapTime_ = -1;
}

}  // namespace engine
