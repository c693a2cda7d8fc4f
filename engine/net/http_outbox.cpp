/*
 * Passes completions between threads under one mutex; taking them swaps in an empty queue, so each
 * is handed out once.
 */
#include "engine/net/http_outbox.h"

#include <utility>

namespace engine {

void HttpOutbox::Post(HttpCompletion completion) {
  {
    std::lock_guard lock(mutex_);
    completed_.push_back(std::move(completion));
  }
  posted_.notify_all();
}

std::vector<HttpCompletion> HttpOutbox::TakeAll() {
  std::lock_guard lock(mutex_);
  return std::exchange(completed_, {});
}

bool HttpOutbox::WaitForAny(std::chrono::milliseconds cap) {
  std::unique_lock lock(mutex_);
  // The predicate is tested before sleeping, so earlier posts count.
  return posted_.wait_for(lock, cap, [this] { return !completed_.empty(); });
}

}  // namespace engine
