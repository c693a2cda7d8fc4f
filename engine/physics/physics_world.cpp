#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_contacts.h"

namespace engine {
namespace {

// Steps due by game time `t`; the tolerance keeps 0.1 s from counting as 4.999 steps.
std::int64_t StepsDueBy(double t) {
  return static_cast<std::int64_t>(std::floor(t / PhysicsWorld::kFixedDeltaTime + 1e-6));
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), firstStep_(StepsDueBy(engine.times().time)) {
  engine.AddPhaseHook(FramePhase::Physics, [this] { RunPhase(); });
}

void PhysicsWorld::Add(Rigidbody& body) {
  if (std::find(bodies_.begin(), bodies_.end(), &body) == bodies_.end()) bodies_.push_back(&body);
}

void PhysicsWorld::Remove(Rigidbody& body) {
  auto it = std::find(bodies_.begin(), bodies_.end(), &body);
  if (it == bodies_.end()) return;
  if (walks_ > 0)
    *it = nullptr;  // compacted when the walk ends
  else
    bodies_.erase(it);
}

std::size_t PhysicsWorld::bodyCount() const {
  return static_cast<std::size_t>(std::count_if(bodies_.begin(), bodies_.end(), [](Rigidbody* b) { return b; }));
}

template <typename F>
void PhysicsWorld::ForEachBody(F&& f) {
  // Indexed: a listener may enable bodies (appended, so this walk reaches
  // them too) or disable them (their slot empties).
  ++walks_;
  for (std::size_t i = 0; i < bodies_.size(); ++i)
    if (Rigidbody* b = bodies_[i]) f(*b);
  if (--walks_ == 0) bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), nullptr), bodies_.end());
}

void PhysicsWorld::RunPhase() {
  ForEachBody([](Rigidbody& b) { b.BeginPhase(); });
  const double time = engine_.times().time;
  const auto due = StepsDueBy(time) - firstStep_;
  const auto dt = static_cast<float>(kFixedDeltaTime);
  while (stepCount_ < due) {
    ++stepCount_;
    ForEachBody([dt](Rigidbody& b) { b.FixedStep(dt); });
  }
  if (contacts_) contacts_->Check();
  const double lastStepTime = static_cast<double>(firstStep_ + stepCount_) * kFixedDeltaTime;
  const auto between = static_cast<float>(std::clamp((time - lastStepTime) / kFixedDeltaTime, 0.0, 1.0));
  ForEachBody([between](Rigidbody& b) { b.Show(between); });
}

}  // namespace engine
