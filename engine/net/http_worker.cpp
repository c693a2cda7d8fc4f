/*
 * Runs all transfers on one thread. Submit, Cancel and Stop leave their wish under the mutex and
 * wake the thread; Run takes the lists, starts and drops transfers, lets curl work, posts what
 * finished and sleeps. While the thread runs, other threads use the multi handle only for the
 * wake-up, which curl allows. Taking a transfer out of transfers_ goes with posting its
 * completion, except at shutdown.
 */
#include "engine/net/http_worker.h"

#include <mutex>
#include <utility>

#include "engine/net/http_transfer.h"

namespace engine {
namespace {

// The worker sleeps this long at most when nothing happens; new work and
// curl's own timers wake it sooner.
constexpr int kIdleWaitMs = 1000;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpWorker::HttpWorker(std::shared_ptr<HttpOutbox> outbox) : outbox_(std::move(outbox)) {
  InitCurlOnce();
  multi_ = curl_multi_init();
  // Without a multi handle there is no thread, and Submit returns false.
  if (multi_ != nullptr) thread_ = std::thread([this] { Run(); });
}

HttpWorker::~HttpWorker() {
  // The thread uses multi_ until it ends, so it must be joined before the cleanup.
  Stop();
  if (multi_ != nullptr) curl_multi_cleanup(multi_);
}

bool HttpWorker::Submit(std::uint64_t id, HttpRequest request) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || multi_ == nullptr) return false;
    inbox_.push_back({id, std::move(request)});
  }
  Wake();
  return true;
}

void HttpWorker::Cancel(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    cancels_.push_back(id);
  }
  Wake();
}

void HttpWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  Wake();
  // Joining makes a second call a no-op here. The worker thread itself must not call Stop, as it
  // cannot join itself.
  if (thread_.joinable()) thread_.join();
}

void HttpWorker::Wake() {
  // Latched by curl: a wake-up sent before the worker polls is not lost.
  if (multi_ != nullptr) curl_multi_wakeup(multi_);
}

void HttpWorker::Run() {
  for (;;) {
    std::vector<Submission> inbox;
    std::vector<std::uint64_t> cancels;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      // Swapping keeps the lock short; starting, dropping and posting happen outside it.
      inbox.swap(inbox_);
      cancels.swap(cancels_);
    }
    for (auto& submission : inbox) Start(std::move(submission));
    // Cancellations come after starts, so a request submitted and cancelled in the same round is
    // found and dropped instead of running on.
    for (std::uint64_t id : cancels) Drop(id);
    int running = 0;
    curl_multi_perform(multi_, &running);
    CollectFinished();
    curl_multi_poll(multi_, nullptr, 0, kIdleWaitMs, nullptr);
  }
  // Handles must leave the multi handle before clear() destroys them.
  for (auto& [id, transfer] : transfers_) curl_multi_remove_handle(multi_, transfer->easy());
  transfers_.clear();
}

void HttpWorker::Start(Submission submission) {
  auto transfer = std::make_unique<HttpTransfer>(submission.id, std::move(submission.request));
  std::string problem = transfer->Prepare();
  if (problem.empty() && curl_multi_add_handle(multi_, transfer->easy()) != CURLM_OK)
    problem = "curl could not start the transfer";
  if (!problem.empty()) {
    outbox_->Post({submission.id, transfer->Failure(HttpOutcome::Failed, problem)});
    return;
  }
  transfers_.emplace(submission.id, std::move(transfer));
}

void HttpWorker::Drop(std::uint64_t id) {
  const auto found = transfers_.find(id);
  if (found == transfers_.end()) return;  // already answered; its answer is queued
  curl_multi_remove_handle(multi_, found->second->easy());
  // Built before the erase, which destroys the transfer.
  HttpCompletion completion{id, found->second->Cancelled()};
  transfers_.erase(found);
  outbox_->Post(std::move(completion));
}

void HttpWorker::CollectFinished() {
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    // Copied now, because removing the handle invalidates the message.
    const CURLcode code = message->data.result;
    char* self = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &self);
    auto* transfer = reinterpret_cast<HttpTransfer*>(self);
    HttpCompletion completion{transfer->id(), transfer->Finish(code)};
    curl_multi_remove_handle(multi_, easy);
    transfers_.erase(completion.id);
    outbox_->Post(std::move(completion));
  }
}

}  // namespace engine
