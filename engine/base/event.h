#pragma once
// Multicast events. Listeners are called in subscription order on the thread
// that invokes; the list is copied before the call, so a listener may subscribe
// or unsubscribe (itself or others) while the event runs: changes take effect
// from the next invocation, except that an unsubscribed listener is not called.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"

namespace engine {

using ListenerId = std::uint64_t;

template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerId Subscribe(Listener listener) {
    const ListenerId id = ++lastId_;
    entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), true}));
    return id;
  }

  void Unsubscribe(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->live = false;
        entries_.erase(it);
        return;
      }
    }
  }

  void Clear() {
    for (auto& e : entries_) e->live = false;
    entries_.clear();
  }

  bool Empty() const { return entries_.empty(); }
  std::size_t Count() const { return entries_.size(); }

  // Calls every listener; an exception escapes and stops the rest.
  void Invoke(Args... args) const {
    auto snapshot = entries_;
    for (auto& e : snapshot)
      if (e->live) e->fn(args...);
  }

  // Calls every listener in isolation: an exception from one is logged with
  // `tag` and the others still run.
  void InvokeIsolated(const std::string& tag, Args... args) const {
    auto snapshot = entries_;
    for (auto& e : snapshot) {
      if (!e->live) continue;
      try {
        e->fn(args...);
      } catch (const std::exception& ex) {
        Log::Error(tag + " listener failed: " + ex.what());
      } catch (...) {
        Log::Error(tag + " listener failed.");
      }
    }
  }

  // Calls all listeners under one guard: the first exception stops the rest
  // and is logged with `tag`.
  void InvokeGuarded(const std::string& tag, Args... args) const {
    try {
      Invoke(args...);
    } catch (const std::exception& ex) {
      Log::Error(tag + " listener failed: " + ex.what());
    } catch (...) {
      Log::Error(tag + " listener failed.");
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
    bool live;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  ListenerId lastId_ = 0;
};

}  // namespace engine
