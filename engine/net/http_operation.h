#pragma once
// One HTTP exchange in progress, as its sender sees it. A routine may wait on
// it (it has isDone()); a callback given to Send runs when it is done.
//
// States: pending -> done. It becomes done in HttpClient::DeliverCompleted with
// the answer, at once on Cancel() with Cancelled, or with Cancelled when its
// client finds its owner gone (at each delivery) or shuts down. Done is final.
// Whenever it ends Cancelled while the worker still runs its transfer, the
// transfer is aborted and its connection closed, so nothing is left waiting on
// the wire for an answer no one will read.
//
// Main thread only, like the HttpClient calls that drive it.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/net/http_response.h"

namespace engine {

class HttpWorker;

using HttpCallback = std::function<void(const HttpResponse&)>;

class HttpOperation {
 public:
  HttpOperation(std::uint64_t id, HttpCallback callback, std::weak_ptr<void> owner, std::weak_ptr<HttpWorker> worker);
  HttpOperation(const HttpOperation&) = delete;
  HttpOperation& operator=(const HttpOperation&) = delete;

  bool isDone() const { return done_; }
  // The answer once done; before that an empty record with outcome Failed.
  const HttpResponse& response() const { return response_; }
  std::uint64_t id() const { return id_; }

  // Stops the exchange: it is done at once as Cancelled, its callback never
  // runs, the transfer is aborted, and a late answer is dropped. Nothing
  // happens once done.
  void Cancel();
  // Used by HttpClient: pending, and the owner it was given has expired.
  bool orphaned() const { return !done_ && ownerGone(); }
  // Used by HttpClient: stops an orphaned exchange as Cancel() does.
  void StopOrphaned();

  // Used by HttpClient at delivery. Runs the callback unless the owner is gone,
  // in which case the operation ends Cancelled and nothing is called.
  void Complete(HttpResponse response);
  // Ends the operation as Cancelled without calling anything.
  void Abandon(std::string reason);

 private:
  bool ownerGone() const;
  void Stop(std::string reason);

  std::uint64_t id_;
  HttpCallback callback_;
  std::weak_ptr<void> owner_;
  bool hasOwner_;
  std::weak_ptr<HttpWorker> worker_;
  bool done_ = false;
  HttpResponse response_;
};

}  // namespace engine
