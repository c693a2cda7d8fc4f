#pragma once
// Finished exchanges waiting for the main thread. The HTTP worker thread posts
// the answers of its transfers here and the client posts the answers of
// requests it refused without sending; the frame takes them all at once.
// Posting order is kept.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/net/http_response.h"

namespace engine {

struct HttpCompletion {
  std::uint64_t id = 0;
  HttpResponse response;
};

class HttpOutbox {
 public:
  // Any thread.
  void Post(HttpCompletion completion);
  std::vector<HttpCompletion> TakeAll();
  // Blocks until at least one completion is queued or `cap` has passed; true
  // when one is queued.
  bool WaitForAny(std::chrono::milliseconds cap);

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<HttpCompletion> completed_;  // guarded by mutex_
};

}  // namespace engine
