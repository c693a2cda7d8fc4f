#pragma once
// The asynchronous HTTP client. Exchanges run on one worker thread (libcurl's
// multi interface, one connection pool); answers wait in a queue until the
// main thread calls DeliverCompleted, which the frame does once per frame in
// its "finish asynchronous operations" phase. Callbacks therefore run on the
// main thread, inside DeliverCompleted, never inside Send.
//
// Send, DeliverCompleted and the operations it returns belong to the main
// thread. Only WaitForCompletions may block, and only tests call it.
//
// Nothing is set up until it is needed: curl, TLS and the worker thread start
// with the first request that is really sent. Requests refused before sending
// (invalid, or leaving the machine while offline) never start them.
//
// Safety: only http and https are spoken, TLS peers and host names are
// verified, redirects are followed only when a request asks, answers are capped
// in size, and logs and error texts show scheme, host, port and path only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/net/http_operation.h"
#include "engine/net/http_outbox.h"
#include "engine/net/http_request.h"
#include "engine/net/http_response.h"

namespace engine {

class HttpWorker;

class HttpClient {
 public:
  HttpClient();
  // Joins the worker. Exchanges not yet delivered end Cancelled, without
  // calling their callbacks: their owners may be going away too.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The client of the running engine, which owns one and installs it here for
  // its lifetime; with none installed, a process-wide client made on first use.
  static HttpClient& Shared();
  // Installs `client` as Shared(); nullptr takes it down, and so does the
  // installed client when it is destroyed.
  static void Use(HttpClient* client);

  // Starts an exchange. `onDone` (optional) runs in DeliverCompleted with the
  // answer. When `owner` is given and expires first, the next DeliverCompleted
  // (or WaitForCompletions) aborts the transfer: the operation ends Cancelled,
  // nothing is called, and the server sees the connection close. A request
  // that fails CheckHttpRequest is not sent; it is answered InvalidRequest
  // through the same queue.
  std::shared_ptr<HttpOperation> Send(HttpRequest request, HttpCallback onDone = {}, std::weak_ptr<void> owner = {});

  // Aborts the exchanges whose owner has gone, then hands every queued answer
  // to its operation and callback; returns how many answers were handed over.
  // A throwing callback is logged; the rest still run.
  int DeliverCompleted();

  // Blocks until at least one answer is queued or `cap` has passed, and not at
  // all when no request is in flight; true when one is queued. For tests,
  // which must not sleep.
  bool WaitForCompletions(std::chrono::milliseconds cap);

  // Offline, like a phone in flight mode: requests to anything but this
  // machine (loopback) fail at once as ConnectionFailed and nothing leaves it.
  void SetOffline(bool offline);
  bool offline() const { return offline_; }
  // True once curl and the worker thread were set up for a request.
  bool started() const { return worker_ != nullptr; }
  // Whether an address names this machine (localhost, 127.0.0.0/8, [::1]):
  // what stays reachable offline.
  static bool NamesThisMachine(const std::string& url);

  // Exchanges whose answer, or the worker's word that it dropped them after a
  // cancellation, has not been handed back yet.
  std::size_t pendingCount() const { return pending_.size(); }

 private:
  // The answer of a request refused before sending (invalid, or leaving the
  // machine while offline); nullopt when it may be sent.
  std::optional<HttpResponse> Refusal(const HttpRequest& request) const;
  std::shared_ptr<HttpWorker>& Worker();
  // Aborts every pending exchange whose owner has expired.
  void StopOrphans();

  std::shared_ptr<HttpOutbox> outbox_;
  std::shared_ptr<HttpWorker> worker_;  // nullptr until a request needs it
  std::unordered_map<std::uint64_t, std::shared_ptr<HttpOperation>> pending_;
  std::uint64_t lastId_ = 0;
  bool offline_ = false;
};

}  // namespace engine
