/*
 * Turns a tap on the screen into a ray test against this object and passes a hit to the gated
 * handler or to the dialogue. Update feeds the tracker, and a release it accepts goes on to OnTap.
 * The handler is a single process-wide function shared by all instances.
 */
#include "game/dialogue/tap_to_open_dialogue.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/interactive_dialogue.h"

namespace kemu {
namespace {

TapToOpenDialogue::GatedTapHandler& GatedHandler() {
  static TapToOpenDialogue::GatedTapHandler handler;
  return handler;
}

// The route manager's answer; a handler that throws is logged and leaves the
// tap to the dialogue, as with no route manager.
bool HandGatedTap(engine::GameObject& tapped) {
  // A copy, so a handler that replaces or clears itself during the call does not destroy the
  // function being run.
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

void TapToOpenDialogue::Update() {
  if (!cam) cam = engine::Camera::main();
  if (!cam) return;
  if (const DialogueManager* m = DialogueManager::Instance(); m && m->IsDialogueActive()) {
    // Drops a press begun before the dialogue, so its release is not taken for a tap on the map.
    taps_.Cancel();
    return;
  }
  // Copied each frame, so limits changed at run time apply from the next step.
  taps_.maxMovementPixels = maxTapMovementPixels;
  taps_.maxDurationSeconds = maxTapDurationSeconds;
  if (const auto release = taps_.Step()) OnTap(*release);
}

void TapToOpenDialogue::OnTap(engine::Vector2 release) {
  const engine::Ray ray = cam->ScreenPointToRay({release.x, release.y, 0});
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray, hit, maxRaycastDistance)) return;
  if (!hit.collider->transform().IsChildOf(&transform())) return;  // something else is in front
  // Asked only after the ray has hit this object; a false answer falls through to the dialogue.
  if (gateByActiveRoute && HandGatedTap(gameObject())) return;
  if (InteractiveDialogue* d = dialogue.get()) d->TryStartDialogue();
}

}  // namespace kemu
