/*
 * Forwards enable changes and routines to the engine of the component's object, and reads
 * transform and name from that object.
 */
#include "engine/scene/component.h"

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace engine {

// DestroyComponentNow resets this after OnDestroy, before freeing the component.
Component::Component() : life_(std::make_shared<const int>(0)) {}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

const std::string& Component::name() const { return gameObject_->name(); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // enabled_ is already set here because AwakeAndEnable reads it before calling OnEnable.
  if (gameObject_) gameObject_->engine().OnComponentEnabledChanged(this, value);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyRequested_ && gameObject_ && !gameObject_->isDestroyed() &&
         gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // enabled_ is not checked, so a disabled component on an active object can still start routines.
  if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyRequested_) {
    Log::Warning("Routine not started: object '" + (gameObject_ ? gameObject_->name() : std::string("?")) +
                 "' is inactive or being destroyed.");
    return {};
  }
  return gameObject_->engine().routines().Start(this, std::move(routine));
}

void Component::StopAllRoutines() {
  if (gameObject_) gameObject_->engine().routines().StopAllOf(this);
}

}  // namespace engine
