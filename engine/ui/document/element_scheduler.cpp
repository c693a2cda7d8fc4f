#include "engine/ui/document/element_scheduler.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/time.h"
#include "engine/ui/document/visual_element.h"

namespace engine {
namespace {

struct DueItem {
  ScheduledItemId id;
  VisualElement* owner;
  std::weak_ptr<const bool> ownerAlive;
  std::function<void()> action;
  bool cancelled = false;
};

// The pass under way, so that a cancel from inside it reaches items already
// taken off their element.
std::vector<DueItem>* gRunning = nullptr;

ScheduledItemId NextId() {
  static ScheduledItemId last = 0;
  return ++last;
}

}  // namespace

ScheduledItemId VisualElement::Schedule(std::function<void()> action, double delayMs) {
  const ScheduledItemId id = NextId();
  const double delaySeconds = std::max(0.0, delayMs) / 1000.0;
  scheduled_.push_back({id, Time::frameCount(), Time::unscaledTime() + delaySeconds, std::move(action)});
  return id;
}

void VisualElement::CancelScheduled(ScheduledItemId id) {
  std::erase_if(scheduled_, [&](const ScheduledItem& s) { return s.id == id; });
  if (gRunning == nullptr) return;
  for (DueItem& d : *gRunning)
    if (d.id == id) d.cancelled = true;
}

bool VisualElement::HasScheduled(ScheduledItemId id) const {
  if (std::any_of(scheduled_.begin(), scheduled_.end(), [&](const ScheduledItem& s) { return s.id == id; }))
    return true;
  return gRunning != nullptr &&
         std::any_of(gRunning->begin(), gRunning->end(), [&](const DueItem& d) { return d.id == id && !d.cancelled; });
}

void ElementScheduler::RunDue(VisualElement& tree, double nowSeconds, std::int64_t frame) {
  std::vector<DueItem> due;  // empty, and so not allocated, on a frame with nothing due
  // A generic lambda recurses without the allocation a std::function would make.
  auto walk = [&](auto& self, VisualElement& e) -> void {
    for (auto it = e.scheduled_.begin(); it != e.scheduled_.end();) {
      if (it->afterFrame >= frame || it->dueSeconds > nowSeconds) {
        ++it;
        continue;
      }
      due.push_back({it->id, &e, e.lifetime(), std::move(it->action)});
      it = e.scheduled_.erase(it);
    }
    for (auto& child : e.children_) self(self, *child);
  };
  walk(walk, tree);
  if (due.empty()) return;
  std::sort(due.begin(), due.end(), [](const DueItem& a, const DueItem& b) { return a.id < b.id; });
  struct Running {
    std::vector<DueItem>* outer;
    explicit Running(std::vector<DueItem>* pass) : outer(std::exchange(gRunning, pass)) {}
    ~Running() { gRunning = outer; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  } running(&due);
  for (DueItem& d : due) {
    if (d.cancelled || d.ownerAlive.expired()) continue;
    d.cancelled = true;  // spent, or handed back: no longer this pass's
    if (!d.owner->attachedToPanel()) {
      // Detached by an earlier item: it waits for the element to be attached again.
      d.owner->scheduled_.push_back({d.id, frame, nowSeconds, std::move(d.action)});
      continue;
    }
    std::function<void()> action = std::move(d.action);
    action();
  }
}

}  // namespace engine
