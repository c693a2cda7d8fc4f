#pragma once
// The canvas button that advances the running dialogue: it shrinks slightly
// while held and springs back, and its release advances the dialogue once
// (through the manager's own debounce), also when the finger has slid off
// the button by then. Without a running dialogue a release only springs it
// back. The sound-effect runner gives such a button no click sound.

#include <string_view>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/ui/canvas/pointer_handler.h"

namespace kemu {

class DialogueTapButton : public engine::Component, public engine::PointerHandler {
 public:
  float pressScale = 0.97f;  // factor of the rest scale while held
  float scaleSpeed = 18;     // share of the gap to the target closed per second of game time

  std::string_view reportedTypeName() const override { return "DialogueTapButton"; }

  bool pressing() const { return _pressing; }
  engine::Vector3 baseScale() const { return _baseScale; }

  void OnPointerDown(const engine::PointerEventData& event) override;
  void OnPointerUp(const engine::PointerEventData& event) override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  engine::Vector3 _baseScale{1, 1, 1};  // the local scale when the component was made
  bool _pressing = false;
};

}  // namespace kemu
