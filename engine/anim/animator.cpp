/*
 * Keeps a live copy of the parameter values a controller declares and lets callers set and read
 * them by name and type. SetController fills the copy from the declared defaults; later writes go
 * to the copy, not to the shared controller. The typed setters and getters go through Lookup,
 * which gives a pointer only when both name and type match, so a mismatch turns a write into
 * nothing and a read into zero or false.
 */
#include "engine/anim/animator.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"

namespace engine {

const char* ToString(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "Float";
    case AnimatorParameterType::Int:
      return "Int";
    case AnimatorParameterType::Bool:
      return "Bool";
    case AnimatorParameterType::Trigger:
      return "Trigger";
  }
  return "";
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  controller_ = std::move(c);
  values_.clear();
  if (!controller_) return;
  // A name declared twice keeps the last entry. A trigger takes defaultBool too, so it can start
  // out set.
  for (const AnimatorParameter& p : controller_->parameters)
    values_.insert_or_assign(p.name, Value{p.type, p.defaultFloat, p.defaultInt, p.defaultBool});
}

const std::vector<AnimatorParameter>& Animator::parameters() const {
  // Static, so that the reference returned without a controller stays valid.
  static const std::vector<AnimatorParameter> none;
  return controller_ ? controller_->parameters : none;
}

bool Animator::HasParameter(const std::string& name, AnimatorParameterType type) const {
  auto it = values_.find(name);
  return it != values_.end() && it->second.type == type;
}

// The pointer leads into values_ and holds only until the next SetController. values_ and warned_
// are mutable so that the const getters can share this path with the setters.
Animator::Value* Animator::Lookup(const std::string& name, AnimatorParameterType type) const {
  auto it = values_.find(name);
  if (it != values_.end() && it->second.type == type) return &it->second;
  // The insert succeeds only for a name not warned about before. The name alone is the key, so a
  // wrong-type warning also silences later ones for that name, even under another controller.
  if (warned_.insert(name).second) {
    const std::string where = "[Animator] '" + gameObject().name() + "': ";
    if (!controller_)
      Log::Warning(where + "has no controller; parameter '" + name + "' is ignored. Assign a controller first.");
    else if (it == values_.end())
      Log::Warning(where + "parameter '" + name + "' does not exist in controller '" + controller_->name +
                   "'; declare it there or fix the name.");
    else
      Log::Warning(where + "parameter '" + name + "' is a " + ToString(it->second.type) + ", not a " + ToString(type) +
                   "; use the matching setter.");
  }
  return nullptr;
}

void Animator::SetBool(const std::string& name, bool value) {
  if (Value* v = Lookup(name, AnimatorParameterType::Bool)) v->b = value;
}
bool Animator::GetBool(const std::string& name) const {
  const Value* v = Lookup(name, AnimatorParameterType::Bool);
  return v && v->b;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (Value* v = Lookup(name, AnimatorParameterType::Float)) v->f = value;
}
float Animator::GetFloat(const std::string& name) const {
  const Value* v = Lookup(name, AnimatorParameterType::Float);
  return v ? v->f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (Value* v = Lookup(name, AnimatorParameterType::Int)) v->i = value;
}
int Animator::GetInteger(const std::string& name) const {
  const Value* v = Lookup(name, AnimatorParameterType::Int);
  return v ? v->i : 0;
}
void Animator::SetTrigger(const std::string& name) {
  if (Value* v = Lookup(name, AnimatorParameterType::Trigger)) v->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
  if (Value* v = Lookup(name, AnimatorParameterType::Trigger)) v->b = false;
}
bool Animator::IsTriggerSet(const std::string& name) const {
  const Value* v = Lookup(name, AnimatorParameterType::Trigger);
  return v && v->b;
}
bool Animator::ConsumeTrigger(const std::string& name) {
  Value* v = Lookup(name, AnimatorParameterType::Trigger);
  if (!v || !v->b) return false;
  v->b = false;
  return true;
}

}  // namespace engine
