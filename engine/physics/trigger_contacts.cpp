#include "engine/physics/trigger_contacts.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>

#include "engine/base/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider_overlap.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/trigger_listener.h"
#include "engine/scene/game_object.h"

namespace engine {
namespace {

void Call(TriggerListener& listener, Collider& other, bool enter, const Component& who) {
  try {
    if (enter)
      listener.OnTriggerEnter(other);
    else
      listener.OnTriggerExit(other);
  } catch (const std::exception& ex) {
    Log::Error(std::string("[Physics] ") + (enter ? "OnTriggerEnter" : "OnTriggerExit") + " of '" + who.name() +
               "' failed: " + ex.what());
  } catch (...) {
    Log::Error(std::string("[Physics] ") + (enter ? "OnTriggerEnter" : "OnTriggerExit") + " of '" + who.name() +
               "' failed.");
  }
}

// Every enabled listener on `self`'s object hears about `other`. Indexed, and
// the object re-checked, because a listener may add components or destroy
// the object at once.
void Tell(Collider& self, Collider& other, bool enter) {
  const Ref<GameObject> object(&self.gameObject());
  const Ref<Collider> otherAlive(&other);
  for (std::size_t i = 0; object.get() && otherAlive.get() && i < object->components().size(); ++i) {
    Component* c = object->components()[i].get();
    if (!c->isActiveAndEnabled()) continue;
    if (auto* listener = dynamic_cast<TriggerListener*>(c)) Call(*listener, other, enter, *c);
  }
}

bool MayTrigger(const Collider& x, const Collider& y) {
  return (x.isTrigger || y.isTrigger) && &x.gameObject() != &y.gameObject();
}

}  // namespace

TriggerContacts::TriggerContacts(Engine& engine) { PhysicsWorld::For(engine).SetTriggerContacts(this); }

TriggerContacts::Pair TriggerContacts::MakePair(Collider* x, Collider* y) {
  if (y->creationIndex() < x->creationIndex()) std::swap(x, y);
  return {x, y, x->creationIndex(), y->creationIndex()};
}

void TriggerContacts::Add(Collider& collider) {
  if (std::find(colliders_.begin(), colliders_.end(), &collider) == colliders_.end()) colliders_.push_back(&collider);
}

void TriggerContacts::Remove(Collider& collider) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &collider), colliders_.end());
  for (auto* pending : {&entering_, &exiting_})
    for (Pair& p : *pending)
      if (p.Involves(&collider)) p = {};
  // One at a time from the start: a survivor's listener may end other contacts.
  for (;;) {
    auto it = std::find_if(contacts_.begin(), contacts_.end(), [&](const Pair& p) { return p.Involves(&collider); });
    if (it == contacts_.end()) return;
    Collider* survivor = it->a == &collider ? it->b : it->a;
    contacts_.erase(it);
    Tell(*survivor, collider, false);
  }
}

bool TriggerContacts::AreTouching(const Collider& a, const Collider& b) const {
  const Pair key = MakePair(const_cast<Collider*>(&a), const_cast<Collider*>(&b));
  return std::binary_search(contacts_.begin(), contacts_.end(), key);
}

void TriggerContacts::Check() {
  Gather();
  Sweep();
  Diff();
  Dispatch();
}

void TriggerContacts::Gather() {
  candidates_.clear();
  for (Collider* c : colliders_)
    if (c->isActiveAndEnabled()) candidates_.push_back({c, c->bounds()});
  std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& x, const Candidate& y) {
    const float mx = x.box.min().x, my = y.box.min().x;
    return mx != my ? mx < my : x.collider->creationIndex() < y.collider->creationIndex();
  });
}

void TriggerContacts::Sweep() {
  found_.clear();
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    const Candidate& x = candidates_[i];
    const float reach = x.box.max().x;
    for (std::size_t j = i + 1; j < candidates_.size() && candidates_[j].box.min().x <= reach; ++j) {
      const Candidate& y = candidates_[j];
      if (!MayTrigger(*x.collider, *y.collider) || !x.box.Intersects(y.box)) continue;
      if (CollidersOverlap(*x.collider, *y.collider)) found_.push_back(MakePair(x.collider, y.collider));
    }
  }
  std::sort(found_.begin(), found_.end());
}

void TriggerContacts::Diff() {
  entering_.clear();
  exiting_.clear();
  std::set_difference(contacts_.begin(), contacts_.end(), found_.begin(), found_.end(), std::back_inserter(exiting_));
  std::set_difference(found_.begin(), found_.end(), contacts_.begin(), contacts_.end(), std::back_inserter(entering_));
}

void TriggerContacts::Dispatch() {
  // Indexed: a listener that disables a collider empties its pending pairs in place.
  for (std::size_t i = 0; i < exiting_.size(); ++i)
    if (exiting_[i].a) Exit(exiting_[i]);
  for (std::size_t i = 0; i < entering_.size(); ++i)
    if (entering_[i].a) Enter(entering_[i]);
}

void TriggerContacts::EraseContact(const Pair& p) {
  auto it = std::lower_bound(contacts_.begin(), contacts_.end(), p);
  if (it != contacts_.end() && *it == p) contacts_.erase(it);
}

void TriggerContacts::Exit(const Pair& pending) {
  const Pair p = pending;  // the entry may be emptied while listeners run
  EraseContact(p);
  // A side whose collider is on its way out (marked for destruction) is the
  // one leaving: only the other hears it go, as when it is disabled.
  const Ref<Collider> a(p.a), b(p.b);
  if (p.a->isActiveAndEnabled()) Tell(*p.a, *p.b, false);
  if (a.get() && b.get() && p.b->isActiveAndEnabled()) Tell(*p.b, *p.a, false);
}

void TriggerContacts::Enter(const Pair& pending) {
  const Pair p = pending;
  contacts_.insert(std::lower_bound(contacts_.begin(), contacts_.end(), p), p);
  Tell(*p.a, *p.b, true);
  // When a listener made either side leave, the other one heard its exit
  // already and this side never hears the enter.
  if (std::binary_search(contacts_.begin(), contacts_.end(), p)) Tell(*p.b, *p.a, true);
}

}  // namespace engine
