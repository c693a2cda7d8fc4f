#pragma once
// The thread side of HttpClient: one thread driving a curl multi handle, so
// every exchange of the process shares one connection pool. Other threads talk
// to it only through its locked inbox (new requests, cancellations) and the
// outbox it shares with its client (finished answers).
//
// Constructing one is what sets up curl and TLS for the process and starts
// the thread, so the client makes it only for the first request that needs it.
//
// Until Stop, every submitted id leaves exactly one completion in the outbox:
// its answer, or a Cancelled answer when it was cancelled first.

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/net/http_outbox.h"
#include "engine/net/http_request.h"

namespace engine {

class HttpTransfer;

class HttpWorker {
 public:
  explicit HttpWorker(std::shared_ptr<HttpOutbox> outbox);
  ~HttpWorker();  // Stop()
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;

  // False once stopped. The request must already have passed CheckHttpRequest.
  bool Submit(std::uint64_t id, HttpRequest request);
  void Cancel(std::uint64_t id);

  // Ends the thread and joins it; transfers still running are dropped without
  // a completion. Safe to call twice.
  void Stop();

 private:
  struct Submission {
    std::uint64_t id;
    HttpRequest request;
  };

  void Run();
  void Start(Submission submission);
  void Drop(std::uint64_t id);
  void CollectFinished();
  void Wake();

  std::shared_ptr<HttpOutbox> outbox_;
  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<Submission> inbox_;       // guarded by mutex_
  std::vector<std::uint64_t> cancels_;  // guarded by mutex_
  bool stopping_ = false;               // guarded by mutex_
  // Worker thread only.
  std::unordered_map<std::uint64_t, std::unique_ptr<HttpTransfer>> transfers_;
  std::thread thread_;
};

}  // namespace engine
