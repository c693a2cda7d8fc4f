/*
 * Keeps a collider counted in its engine's trigger contacts from enable to disable; disabling
 * looks the contacts up and does nothing when the engine has none.
 */
#include "engine/physics/collider.h"

#include "engine/physics/trigger_contacts.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace engine {

int Collider::layer() const { return gameObject().layer(); }

void Collider::OnEnable() { TriggerContacts::For(gameObject().engine()).Add(*this); }

void Collider::OnDisable() {
  if (auto* contacts = gameObject().engine().FindModuleState<TriggerContacts>()) contacts->Remove(*this);
}

Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

}  // namespace engine
