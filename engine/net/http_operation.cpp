#include "engine/net/http_operation.h"

#include <utility>

#include "engine/net/http_worker.h"

namespace engine {
namespace {

// A weak pointer that never pointed at anything, as opposed to one whose
// object has died: only the second means "owner gone".
bool NeverSet(const std::weak_ptr<void>& pointer) {
  const std::weak_ptr<void> empty;
  return !pointer.owner_before(empty) && !empty.owner_before(pointer);
}

}  // namespace

HttpOperation::HttpOperation(std::uint64_t id, HttpCallback callback, std::weak_ptr<void> owner,
                             std::weak_ptr<HttpWorker> worker)
    : id_(id),
      callback_(std::move(callback)),
      owner_(std::move(owner)),
      hasOwner_(!NeverSet(owner_)),
      worker_(std::move(worker)) {}

void HttpOperation::Cancel() { Stop("the request was cancelled by its sender"); }

void HttpOperation::StopOrphaned() { Stop("the request's owner was gone before its answer arrived"); }

void HttpOperation::Stop(std::string reason) {
  if (done_) return;
  Abandon(std::move(reason));
  if (auto worker = worker_.lock()) worker->Cancel(id_);
}

void HttpOperation::Complete(HttpResponse response) {
  if (done_) return;
  if (ownerGone()) {
    Abandon("the request's owner was gone when its answer arrived");
    return;
  }
  response_ = std::move(response);
  done_ = true;
  // Released before the call so that a callback holding this operation does
  // not keep itself alive.
  HttpCallback callback = std::exchange(callback_, nullptr);
  if (callback) callback(response_);
}

void HttpOperation::Abandon(std::string reason) {
  if (done_) return;
  response_ = HttpResponse{};
  response_.outcome = HttpOutcome::Cancelled;
  response_.error = std::move(reason);
  done_ = true;
  callback_ = nullptr;
}

bool HttpOperation::ownerGone() const { return hasOwner_ && owner_.expired(); }

}  // namespace engine
