#pragma once
// The record of a scene singleton, the component that a static `Instance`
// reaches. It is a weak handle: it reads empty once the component is
// destroyed (with its scene, or when its engine shuts down), so each reader
// tests for a live instance and nothing has to be reset between runs.
//
// A component claims the record when it wakes; what a second one does while a
// live instance exists is the class's own rule (SecondInstance). Services
// made by a start hook record the component they made with Set.

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"

namespace kemu {

enum class SecondInstance {
  DestroysItsObject,  // the newcomer's whole object is destroyed; the live one stays
  DestroysItself,     // only the newcomer component is destroyed; the live one stays
  TakesOver,          // the newcomer becomes the instance
};

template <typename T>
class SceneSingleton {
 public:
  // The live instance, or nullptr.
  static T* Instance() { return Slot().get(); }

  // Called when `self` wakes. True when `self` is the instance now; false when
  // another live instance stays, and then `self`, or its object, is marked
  // for destruction as `rule` says.
  static bool Claim(T& self, SecondInstance rule) {
    T* live = Instance();
    if (live != nullptr && live != &self && rule != SecondInstance::TakesOver) {
      engine::Engine& engine = self.gameObject().engine();
      if (rule == SecondInstance::DestroysItsObject) {
        engine.Destroy(&self.gameObject());
      } else {
        engine.Destroy(&self);
      }
      return false;
    }
    Slot().Reset(&self);
    return true;
  }

  // Records `instance` (a start hook's component, or nullptr to forget).
  static void Set(T* instance) { Slot().Reset(instance); }
  // Forgets `self` when it is the instance (it is being disabled or destroyed).
  static void Release(const T& self) {
    if (Instance() == &self) Slot().Reset();
  }

 private:
  static engine::Ref<T>& Slot() {
    static engine::Ref<T> slot;
    return slot;
  }
};

}  // namespace kemu
