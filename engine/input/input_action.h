#pragma once
// A named input action that a backend binds to its own controls (a gamepad
// button, an accessibility switch). Readers subscribe to `performed`; the
// backend calls Perform(), which reaches the listeners only while the action
// is enabled. Raised wherever the backend calls it, normally the Input phase.

#include <string>

#include "engine/base/event.h"

namespace engine {

class InputAction {
 public:
  explicit InputAction(std::string name = {}) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  bool enabled() const { return enabled_; }
  void Enable() { enabled_ = true; }
  void Disable() { enabled_ = false; }

  // Raises `performed` when enabled; returns whether it was raised.
  bool Perform();

  Event<> performed;

 private:
  std::string name_;
  bool enabled_ = false;
};

}  // namespace engine
