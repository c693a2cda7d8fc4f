/*
 * Gathers raw input events between frames and turns them into the state that readers query, with
 * one Input per engine found through a list of weak handles. Injection edits finger records and
 * sets press or release flags; the touch list, wheel delta and button queries change only in
 * BeginFrame. There the buttons must settle before the left one can drive a finger, and that
 * finger must move before the touch list is built.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <utility>

#include "engine/scene/engine.h"

namespace engine {
namespace {

// Holds one engine's input on a persistent object, so the input dies with the
// engine (Shutdown destroys every object) and a later engine that happens to
// live at the same address never sees a stale one: the weak handle reads empty.
class InputHost final : public Component {
 public:
  Input input;
};

std::vector<std::pair<Engine*, Ref<InputHost>>>& Hosts() {
  static std::vector<std::pair<Engine*, Ref<InputHost>>> hosts;
  return hosts;
}

}  // namespace

Input& Input::For(Engine& engine) {
  auto& hosts = Hosts();
  // Dead hosts go first, so an entry left by an engine whose address is now reused cannot match
  // below.
  hosts.erase(std::remove_if(hosts.begin(), hosts.end(), [](const auto& h) { return !h.second.isValid(); }),
              hosts.end());
  for (auto& [e, host] : hosts)
    if (e == &engine) return host->input;
  GameObject* obj = engine.CreateObject("EngineInput");
  engine.DontDestroyOnLoad(obj);
  auto* host = obj->AddComponent<InputHost>();
  Ref<InputHost> ref(host);
  hosts.emplace_back(&engine, ref);
  // The hook holds the weak handle, not the pointer, so it does nothing once the host is
  // destroyed.
  engine.AddPhaseHook(FramePhase::Input, [ref] {
    if (InputHost* h = ref.get()) h->input.BeginFrame();
  });
  return host->input;
}

Input& Input::Current() { return For(Engine::Current()); }

// --- injection -----------------------------------------------------------------

Input::Finger* Input::FindFinger(int id) {
  for (auto& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

int Input::FreeSlot() const {
  // Takes the lowest unused slot: with 0 and 2 occupied it gives 1. When all ten are occupied,
  // further fingers share slot 9.
  for (int s = 0; s < kTouchSlots; ++s) {
    bool used = false;
    for (const auto& f : fingers_) used = used || f.slot == s;
    if (!used) return s;
  }
  return kTouchSlots - 1;
}

void Input::InjectTouch(int fingerId, TouchPhase phase, Vector2 position) { ApplyTouch(fingerId, phase, position); }

void Input::ApplyTouch(int fingerId, TouchPhase phase, Vector2 position) {
  Finger* f = FindFinger(fingerId);
  switch (phase) {
    case TouchPhase::Began:
    case TouchPhase::Moved:
      if (!f || f->endShown) {
        // A finger the device never announced counts as a new one.
        if (f) fingers_.erase(fingers_.begin() + (f - fingers_.data()));
        // An ended record of this id was erased above, so ids stay unique and FreeSlot can give
        // its slot out again.
        fingers_.push_back(Finger{fingerId, FreeSlot(), position, position});
      } else {
        f->position = position;
        // Contact that returns before the lift was shown undoes it, so readers see one unbroken
        // finger.
        f->lifted = f->cancelled = false;
      }
      break;
    case TouchPhase::Stationary:
      break;
    case TouchPhase::Ended:
    case TouchPhase::Cancelled:
      if (f && !f->endShown) {
        f->position = position;
        f->lifted = true;
        f->cancelled = phase == TouchPhase::Cancelled;
      }
      break;
  }
}

void Input::Press(ButtonState& s, bool down) {
  // Only a change sets a flag, so repeated down events for a held key give no new press.
  if (down && !s.down) s.sawPress = true;
  if (!down && s.down) s.sawRelease = true;
  s.down = down;
}

void Input::InjectMouseMove(Vector2 position) { mousePosition_ = position; }
void Input::InjectMouseButton(MouseButton button, bool down) { Press(mouse_[Index(button)], down); }
void Input::InjectMouseWheel(Vector2 delta) { wheelPending_ += delta; }
void Input::InjectKey(Key key, bool down) {
  // Count is the size of keys_, so as an index it would lie one past the end.
  if (key != Key::Count) Press(keys_[Index(key)], down);
}

// --- the frame -------------------------------------------------------------------

void Input::Settle(ButtonState& s) {
  const bool wasHeld = s.held;
  s.pressed = s.released = false;
  if (s.releaseLater) {
    s.released = true;
    s.held = false;
    s.releaseLater = false;
  }
  if (s.sawPress) {
    // A press while already held means a release came first.
    if (wasHeld) s.released = true;
    s.pressed = s.held = true;
    // Down and up between frames 1 and 2: frame 2 shows pressed and held, frame 3 shows released.
    if (!s.down) s.releaseLater = true;
  } else if (s.sawRelease) {
    s.released = true;
    s.held = false;
  }
  s.sawPress = s.sawRelease = false;
}

void Input::DriveMouseFinger() {
  const bool held = mouseAsTouch && GetMouseButton(MouseButton::Left);
  if (held) {
    ApplyTouch(kMouseFingerId, mouseFingerDown_ ? TouchPhase::Moved : TouchPhase::Began, mousePosition_);
    mouseFingerDown_ = true;
  } else if (mouseFingerDown_) {
    // Switching mouseAsTouch off in mid-drag cancels the finger instead of ending it normally.
    ApplyTouch(kMouseFingerId, mouseAsTouch ? TouchPhase::Ended : TouchPhase::Cancelled, mousePosition_);
    mouseFingerDown_ = false;
  }
}

void Input::BuildTouches() {
  touches_.clear();
  slotPressed_.fill(false);
  for (auto& f : fingers_) {
    Touch t{f.id, TouchPhase::Stationary, f.position, {}, f.slot};
    // Tested before lifted, so a quick tap shows Began now and keeps its lift for the next frame.
    if (f.isNew) {
      t.phase = TouchPhase::Began;
      f.isNew = false;
    } else if (f.lifted) {
      t.phase = f.cancelled ? TouchPhase::Cancelled : TouchPhase::Ended;
      t.deltaPosition = f.position - f.framePosition;
      f.endShown = true;
    } else {
      t.deltaPosition = f.position - f.framePosition;
      if (!(t.deltaPosition == Vector2{})) t.phase = TouchPhase::Moved;
    }
    f.framePosition = f.position;
    // An ending finger is still listed in touches_ but no longer counts as pressing its slot.
    if (IsInProgress(t.phase)) slotPressed_[static_cast<std::size_t>(f.slot)] = true;
    touches_.push_back(t);
  }
}

void Input::BeginFrame() {
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.endShown; }),
                 fingers_.end());
  for (auto& b : mouse_) Settle(b);
  for (auto& k : keys_) Settle(k);
  wheel_ = wheelPending_;
  wheelPending_ = {};
  DriveMouseFinger();
  BuildTouches();
}

bool Input::IsTouchSlotPressed(int slot) const {
  return slot >= 0 && slot < kTouchSlots && slotPressed_[static_cast<std::size_t>(slot)];
}

int Input::pressedTouchSlotCount() const {
  return static_cast<int>(std::count(slotPressed_.begin(), slotPressed_.end(), true));
}

}  // namespace engine
