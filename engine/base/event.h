#pragma once
// Multicast events. Listeners are called in subscription order on the thread
// that invokes. A listener may subscribe or unsubscribe (itself or others)
// while the event runs: a listener subscribed then is first called by the
// next invocation, and an unsubscribed one is not called again, this
// invocation included. Invoking copies nothing and allocates nothing: the
// list is walked in place and entries unsubscribed meanwhile are removed when
// the outermost walk ends. If a listener destroys the event itself, the walk
// stops there.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/log.h"

namespace engine {

using ListenerId = std::uint64_t;

template <typename... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Event() = default;
  // A copy has the same listeners; a walk under way stays with the original.
  Event(const Event& other) : entries_(other.entries_), lastId_(other.lastId_) {}
  Event& operator=(const Event& other) {
    if (this != &other) {
      Clear();
      entries_ = other.entries_;
      lastId_ = other.lastId_;
    }
    return *this;
  }
  ~Event() {
    if (destroyed_) *destroyed_ = true;
  }

  ListenerId Subscribe(Listener listener) {
    const ListenerId id = ++lastId_;
    entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), true, nullptr}));
    return id;
  }

  // Subscribes `listener` under `key` after unsubscribing every listener
  // already under it: a listener added only this way is held at most once,
  // however often it is added (the same key stands for the same listener).
  ListenerId Resubscribe(const void* key, Listener listener) {
    if (key == nullptr) return Subscribe(std::move(listener));
    for (auto& e : entries_)
      if (e->key == key) e->live = false;
    if (walks_ == 0) std::erase_if(entries_, [](const auto& e) { return !e->live; });
    const ListenerId id = Subscribe(std::move(listener));
    entries_.back()->key = key;
    return id;
  }
  // Listeners subscribed under `key` and not unsubscribed.
  std::size_t CountKey(const void* key) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [key](const auto& e) { return e->live && e->key == key; }));
  }

  void Unsubscribe(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id == id && (*it)->live) {
        (*it)->live = false;
        if (walks_ == 0) entries_.erase(it);
        return;
      }
    }
  }

  void Clear() {
    for (auto& e : entries_) e->live = false;
    if (walks_ == 0) entries_.clear();
  }

  bool Empty() const { return Count() == 0; }
  std::size_t Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->live; }));
  }

  // Calls every listener; an exception escapes and stops the rest.
  void Invoke(Args... args) const {
    Walk([&](const Listener& fn) { fn(args...); });
  }

  // Calls every listener in isolation: an exception from one is logged with
  // `tag` and the others still run.
  void InvokeIsolated(std::string_view tag, Args... args) const {
    Walk([&](const Listener& fn) {
      try {
        fn(args...);
      } catch (const std::exception& ex) {
        Log::Error(std::string(tag) + " listener failed: " + ex.what());
      } catch (...) {
        Log::Error(std::string(tag) + " listener failed.");
      }
    });
  }

  // Calls all listeners under one guard: the first exception stops the rest
  // and is logged with `tag`.
  void InvokeGuarded(std::string_view tag, Args... args) const {
    try {
      Invoke(args...);
    } catch (const std::exception& ex) {
      Log::Error(std::string(tag) + " listener failed: " + ex.what());
    } catch (...) {
      Log::Error(std::string(tag) + " listener failed.");
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
    bool live;
    const void* key = nullptr;  // Resubscribe's; null for plain subscriptions
  };

  // Marks a walk under way; the outermost one to end removes what was
  // unsubscribed meanwhile, unless the event is gone.
  class WalkGuard {
   public:
    explicit WalkGuard(const Event& event) : event_(event), outer_(event.destroyed_) {
      ++event.walks_;
      event.destroyed_ = &destroyed_;
    }
    ~WalkGuard() {
      if (destroyed_) {
        if (outer_) *outer_ = true;
        return;
      }
      event_.destroyed_ = outer_;
      if (--event_.walks_ == 0) std::erase_if(event_.entries_, [](const auto& e) { return !e->live; });
    }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;
    bool destroyed() const { return destroyed_; }

   private:
    const Event& event_;
    bool* outer_;
    bool destroyed_ = false;
  };

  template <typename Call>
  void Walk(Call&& call) const {
    WalkGuard guard(*this);
    // Only the entries there when the walk began; each is held by its own
    // pointer, so a listener subscribing meanwhile moves none of them.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
      const Entry* e = entries_[i].get();
      if (!e->live) continue;
      call(e->fn);
      if (guard.destroyed()) return;
    }
  }

  mutable std::vector<std::shared_ptr<Entry>> entries_;
  ListenerId lastId_ = 0;
  mutable int walks_ = 0;              // walks under way (listeners may invoke again)
  mutable bool* destroyed_ = nullptr;  // set by the destructor for the innermost walk
};

}  // namespace engine
