#pragma once
// The frame's input: touches, mouse and keyboard, one state per engine.
//
// Backends and tests inject raw events at any time (InjectTouch, InjectMouse*,
// InjectKey); the engine's Input phase turns everything injected since the last
// frame into this frame's state, which then stays fixed for the whole frame.
//
// Touch phases, per finger id, as readers see them:
//   Began       first frame of the finger (even when it also moved)
//   Moved       a later frame in which its position changed
//   Stationary  a later frame without change (synthesised here; injected
//               Stationary events are ignored)
//   Ended /     the frame after the lift; the record is gone the frame after
//   Cancelled
// A finger that goes down and up between two frames shows Began in one frame
// and Ended in the next, so no tap is lost; mouse buttons follow the same rule.
//
// Screen positions are pixels with the origin at the bottom left. Positions
// are passed through unchecked: a platform that reports a non-finite position
// is visible to readers, who must cope (the touch guard does).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/math.h"

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

inline bool IsInProgress(TouchPhase p) {
  return p == TouchPhase::Began || p == TouchPhase::Moved || p == TouchPhase::Stationary;
}

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vector2 position;       // pixels, origin bottom left
  Vector2 deltaPosition;  // pixels moved since the previous frame; zero in the first frame
  int slot = 0;           // the touchscreen slot the finger occupies
};

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

// The keys the game reads. Escape doubles as the device's back key.
enum class Key {
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Space,
  Enter,
  Escape,
  Tab,
  Backspace,
  LeftShift,
  RightShift,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  Count
};

class Input {
 public:
  // The fingerId of the touch that the mouse drives while mouseAsTouch is on.
  static constexpr int kMouseFingerId = 1000;
  static constexpr int kTouchSlots = 10;

  // The input of `engine`, created (and hooked into its Input phase) on first use.
  static Input& For(Engine& engine);
  // The input of the current engine.
  static Input& Current();

  // --- devices (set by the backend) ----------------------------------------
  bool touchscreenPresent = false;
  bool mousePresent = true;
  bool keyboardPresent = true;
  // Lets a desktop user drive one-finger gestures: while on, the left mouse
  // button acts as a finger (kMouseFingerId) and a touchscreen reads present.
  bool mouseAsTouch = false;
  // The platform's on-screen keyboard is showing. Headless it never shows:
  // false unless a backend (or a test) says so.
  bool softKeyboardVisible = false;

  // --- injection (any time; applied at the next Input phase) ----------------
  void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
  void InjectMouseMove(Vector2 position);
  void InjectMouseButton(MouseButton button, bool down);
  void InjectMouseWheel(Vector2 delta);
  void InjectKey(Key key, bool down);
  void InjectBack(bool down) { InjectKey(Key::Escape, down); }

  // Turns the injected events into this frame's state. The engine's Input
  // phase calls it; a backend without an engine may call it directly.
  void BeginFrame();

  // --- this frame's state ------------------------------------------------------
  bool hasTouchscreen() const { return touchscreenPresent || mouseAsTouch; }
  // Active touches in the device's order (order of first contact).
  const std::vector<Touch>& touches() const { return touches_; }
  // The raw pressed state of a touchscreen slot, as the device reports it.
  bool IsTouchSlotPressed(int slot) const;
  int pressedTouchSlotCount() const;

  Vector2 mousePosition() const { return mousePosition_; }
  Vector2 mouseScrollDelta() const { return wheel_; }
  bool GetMouseButton(MouseButton b) const { return mouse_[Index(b)].held; }
  bool GetMouseButtonDown(MouseButton b) const { return mouse_[Index(b)].pressed; }
  bool GetMouseButtonUp(MouseButton b) const { return mouse_[Index(b)].released; }

  bool GetKey(Key k) const { return keys_[Index(k)].held; }
  bool GetKeyDown(Key k) const { return keys_[Index(k)].pressed; }
  bool GetKeyUp(Key k) const { return keys_[Index(k)].released; }
  bool backPressed() const { return GetKeyDown(Key::Escape); }

 private:
  struct ButtonState {
    bool down = false;          // raw state after the injected events
    bool sawPress = false;      // a press was injected since the last frame
    bool sawRelease = false;    // a release was injected since the last frame
    bool releaseLater = false;  // pressed and released between two frames: release next frame
    bool held = false, pressed = false, released = false;  // this frame
  };
  struct Finger {
    int id = 0;
    int slot = 0;
    Vector2 position;
    Vector2 framePosition;  // position at the previous frame
    bool isNew = true;      // not yet shown to readers
    bool lifted = false;    // ended or cancelled, waiting to be shown as such
    bool cancelled = false;
    bool endShown = false;  // readers saw the end; the record goes next frame
  };
  static std::size_t Index(MouseButton b) { return static_cast<std::size_t>(b); }
  static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
  static void Press(ButtonState& s, bool down);
  static void Settle(ButtonState& s);
  Finger* FindFinger(int id);
  int FreeSlot() const;
  void ApplyTouch(int fingerId, TouchPhase phase, Vector2 position);
  void DriveMouseFinger();
  void BuildTouches();

  std::vector<Finger> fingers_;
  std::vector<Touch> touches_;
  std::array<bool, kTouchSlots> slotPressed_{};
  Vector2 mousePosition_;
  Vector2 wheelPending_;
  Vector2 wheel_;
  std::array<ButtonState, 3> mouse_{};
  std::array<ButtonState, static_cast<std::size_t>(Key::Count)> keys_{};
  bool mouseFingerDown_ = false;
};

}  // namespace engine
