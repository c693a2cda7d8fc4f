#include "game/dialogue/tap_to_open_dialogue.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/interactive_dialogue.h"
#include "game/map/map_input_gate.h"

namespace kemu {
namespace {

// Frame times are sums of doubles; a press of exactly the longest duration counts.
constexpr double kTimeEpsilon = 1e-6;

TapToOpenDialogue::GatedTapHandler& GatedHandler() {
  static TapToOpenDialogue::GatedTapHandler handler;
  return handler;
}

// The route manager's answer; a handler that throws is logged and leaves the
// tap to the dialogue, as with no route manager.
bool HandGatedTap(engine::GameObject& tapped) {
  const auto handler = GatedHandler();
  if (!handler) return false;
  try {
    return handler(tapped);
  } catch (const std::exception& ex) {
    engine::Log::Error(std::string("[TapToOpenDialogue] gated tap handler failed: ") + ex.what());
  } catch (...) {
    engine::Log::Error("[TapToOpenDialogue] gated tap handler failed.");
  }
  return false;
}

}  // namespace

void TapToOpenDialogue::SetGatedTapHandler(GatedTapHandler handler) { GatedHandler() = std::move(handler); }

bool TapToOpenDialogue::HasGatedTapHandler() { return static_cast<bool>(GatedHandler()); }

void TapToOpenDialogue::ResetStatics() { GatedHandler() = nullptr; }

void TapToOpenDialogue::Awake() {
  if (!dialogue) dialogue = gameObject().GetComponent<InteractiveDialogue>();
}

// This frame's press and release: touches in the device's order (a later one
// overrides), then the left mouse button, which overrides the touches.
TapToOpenDialogue::FramePresses TapToOpenDialogue::ReadPresses() {
  const engine::Input& input = engine::Input::Current();
  FramePresses out;
  if (input.hasTouchscreen()) {
    for (const engine::Touch& t : input.touches()) {
      if (t.phase == engine::TouchPhase::Began) {
        out.pressed = true;
        out.press = t.position;
      } else if (t.phase == engine::TouchPhase::Ended) {
        out.released = true;
        out.release = t.position;
      }
    }
  }
  if (input.mousePresent) {
    if (input.GetMouseButtonDown(engine::MouseButton::Left)) {
      out.pressed = true;
      out.press = input.mousePosition();
    }
    if (input.GetMouseButtonUp(engine::MouseButton::Left)) {
      out.released = true;
      out.release = input.mousePosition();
    }
  }
  return out;
}

void TapToOpenDialogue::Update() {
  if (!cam) cam = engine::Camera::main();
  if (!cam) return;
  if (const DialogueManager* m = DialogueManager::Instance(); m && m->IsDialogueActive()) {
    pressActive = false;
    return;
  }
  const FramePresses presses = ReadPresses();
  if (presses.pressed) {
    pressActive = true;
    pressStartPos = presses.press;
    pressStartTime = engine::Time::unscaledTime();
    pressStartedOverUI = MapInputGate::ShouldSuppressWorldTap(presses.press);
  }
  if (presses.released && pressActive) {
    pressActive = false;
    if (IsTap(presses.release)) OnTap(presses.release);
  }
}

bool TapToOpenDialogue::IsTap(engine::Vector2 release) const {
  return (release - pressStartPos).magnitude() <= maxTapMovementPixels &&
         engine::Time::unscaledTime() - pressStartTime <= maxTapDurationSeconds + kTimeEpsilon && !pressStartedOverUI &&
         !MapInputGate::ShouldSuppressWorldTap(release);
}

void TapToOpenDialogue::OnTap(engine::Vector2 release) {
  const engine::Ray ray = cam->ScreenPointToRay({release.x, release.y, 0});
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray, hit, maxRaycastDistance)) return;
  if (!hit.collider->transform().IsChildOf(&transform())) return;  // something else is in front
  if (gateByActiveRoute && HandGatedTap(gameObject())) return;
  if (InteractiveDialogue* d = dialogue.get()) d->TryStartDialogue();
}

}  // namespace kemu
