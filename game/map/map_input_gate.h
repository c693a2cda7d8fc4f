#pragma once
// Who may act on the live map. Screens that cover the map take a block under
// their own owner while shown and release it when they close; a block may
// also hide the HUD. Taps on controls can suppress world taps for a moment so
// the same touch does not also select something on the map.
//
// Owners are kept by identity. A scene object or component owner that is
// destroyed without unblocking loses its block at the next read (one warning).
// A plain owner (any other object) cannot be watched, so its block is tied to
// the scene that was active when it was taken and ends with that scene.

#include <cstddef>
#include <functional>

#include "engine/base/math.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace kemu {

class MapInputGate {
 public:
  static void Block(const engine::Component* owner, bool ocultaHud);
  static void Block(const engine::GameObject* owner, bool ocultaHud);
  static void Block(const void* plainOwner, bool ocultaHud);
  static void Block(std::nullptr_t, bool ocultaHud);
  // Overloads mirror Block, so an owner is found under the same identity it
  // blocked with (a component's address as a component).
  static void Unblock(const engine::Component* owner) { UnblockKey(owner); }
  static void Unblock(const engine::GameObject* owner) { UnblockKey(owner); }
  static void Unblock(const void* owner) { UnblockKey(owner); }

  static bool IsBlockedBy(const engine::Component* owner) { return IsBlockedByKey(owner); }
  static bool IsBlockedBy(const engine::GameObject* owner) { return IsBlockedByKey(owner); }
  static bool IsBlockedBy(const void* owner) { return IsBlockedByKey(owner); }
  static bool IsBlocked();
  // Blocked, and by `owner` alone (an owner holds at most one block): the
  // in-map menu's own block does not keep the guide from speaking, another
  // screen's does.
  static bool IsBlockedOnlyBy(const engine::Component* owner);
  static bool BlocksHud();
  static bool HudShouldHide();     // a dialogue or a framing, or a block that hides the HUD
  static bool TopHudShouldHide();  // only blocks that hide the HUD
  static bool DialogoOAcercamiento();

  // Suppresses world taps for max(seconds, 0) of unscaled time and at least
  // through the frame after next; an earlier, later deadline stays.
  static void SuppressWorldTaps(float seconds);
  static bool IsWorldTapSuppressed();
  static bool IsScreenPointOverUI(engine::Vector2 screenPos);
  static bool ShouldSuppressWorldTap(engine::Vector2 screenPos);

  // The dialogue camera's "framing a speaker" flag; the camera sets it while
  // it exists. Unset: never framing.
  static void SetFramingProbe(std::function<bool()> probe);

  // Start hook (subsystem registration): no blocks, no suppression, no framing probe.
  static void ResetStatics();

 private:
  static void UnblockKey(const void* key);
  static bool IsBlockedByKey(const void* key);
};

}  // namespace kemu
