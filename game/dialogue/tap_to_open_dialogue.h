#pragma once
// Opens the object's InteractiveDialogue when the player taps the object on
// the map: a press and release at most maxTapMovementPixels apart and
// maxTapDurationSeconds long (so a camera drag is no tap), neither of them
// where world taps are suppressed (MapInputGate), whose ray from the camera
// first hits a collider of this object or of one of its descendants.
//
// With gateByActiveRoute the tap goes to the route manager instead, through
// the gated-tap handler it installs; while none is installed, or the handler
// declines the tap, the dialogue opens.

#include <functional>

#include "engine/base/math.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/map/world_tap_tracker.h"

namespace engine {
class GameObject;
}

namespace kemu {

class InteractiveDialogue;

class TapToOpenDialogue : public engine::Component {
 public:
  // The route manager's decision on a gated tap: true when it took the tap.
  using GatedTapHandler = std::function<bool(engine::GameObject& tapped)>;

  float maxTapMovementPixels = 24;            // press to release, pixels
  float maxTapDurationSeconds = 0.4f;         // unscaled seconds
  float maxRaycastDistance = 5000;            // world units
  bool gateByActiveRoute = false;             // the route manager decides the tap
  engine::Ref<InteractiveDialogue> dialogue;  // the one on this object, taken when created
  engine::Ref<engine::Camera> cam;            // absent: the main camera, looked up each frame

  // The route manager installs one that hands the tap to its HandleGatedTap
  // and answers true while a route manager exists, false otherwise.
  static void SetGatedTapHandler(GatedTapHandler handler);
  static bool HasGatedTapHandler();
  // Start hook (subsystem registration): no handler.
  static void ResetStatics();

  bool isPressActive() const { return taps_.pressActive(); }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void OnTap(engine::Vector2 release);

  WorldTapTracker taps_;
};

}  // namespace kemu
