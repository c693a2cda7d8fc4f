#pragma once
// Stand-in for an animation state machine: holds the parameter values of its
// controller so game code can drive them and tests can read them.
//
// Setting or reading a parameter the controller does not declare (or with
// another type, or without a controller) changes nothing, reads the type's
// zero, and logs one warning per name for this animator. Triggers stay set
// until ResetTrigger or ConsumeTrigger (no state machine consumes them).

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/scene/component.h"

namespace engine {

class Animator : public Component {
 public:
  float speed = 1.0f;  // playback rate multiplier

  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  // Installs the controller and resets every value to its declared default.
  void SetController(std::shared_ptr<const AnimatorController> c);

  const std::vector<AnimatorParameter>& parameters() const;
  int parameterCount() const { return static_cast<int>(parameters().size()); }
  bool HasParameter(const std::string& name, AnimatorParameterType type) const;

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;
  // True once per SetTrigger: reads and clears the trigger.
  bool ConsumeTrigger(const std::string& name);

 private:
  struct Value {
    AnimatorParameterType type;
    float f = 0;
    int i = 0;
    bool b = false;
  };
  Value* Lookup(const std::string& name, AnimatorParameterType type) const;

  std::shared_ptr<const AnimatorController> controller_;
  mutable std::unordered_map<std::string, Value> values_;
  mutable std::set<std::string> warned_;
};

}  // namespace engine
