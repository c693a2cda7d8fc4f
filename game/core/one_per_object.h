#pragma once
// The rule of components that allow one of their kind per object: a second
// one added to the object removes itself as it wakes, with a warning, and the
// first stays as it was.

#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace kemu {

// Called from `self`'s Awake with its class name: true when `self` is the
// first of its kind on its object; otherwise `self` is on its way out.
template <typename T>
bool FirstOfKindOnObject(T& self, std::string_view kind) {
  engine::GameObject& object = self.gameObject();
  const auto ofKind = object.template GetComponents<T>();
  if (ofKind.empty() || ofKind.front() == &self) return true;
  const std::string name(kind);
  engine::Log::Warning("[" + name + "] " + object.name() + ": ya tiene un " + name + "; se quita el segundo.");
  object.engine().Destroy(&self);
  return false;
}

}  // namespace kemu
