#include "engine/net/http_client.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/net/http_worker.h"

namespace engine {
namespace {

// True when the address names this machine: localhost, an IPv4 address in
// 127.0.0.0/8 or [::1], with or without a port. The host is read after any
// user information, so "http://127.0.0.1@elsewhere/" or "127.0.0.1.elsewhere"
// do not pass for loopback.
bool IsLoopbackUrl(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return false;
  std::string authority = url.substr(scheme + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (authority == "[::1]" || authority.rfind("[::1]:", 0) == 0) return true;
  const std::string host = authority.substr(0, authority.find(':'));
  if (host == "localhost") return true;
  int parts = 0, digits = 0;
  for (char c : host) {
    if (c == '.') {
      if (digits == 0) return false;
      ++parts;
      digits = 0;
    } else if (c >= '0' && c <= '9' && ++digits <= 3) {
      continue;
    } else {
      return false;
    }
  }
  return parts == 3 && digits > 0 && host.rfind("127.", 0) == 0;
}

HttpResponse Unsent(const HttpRequest& request, HttpOutcome outcome, const std::string& why) {
  HttpResponse response;
  response.outcome = outcome;
  response.error = why + " (" + request.method + " " + RedactedTarget(request.url) + ")";
  return response;
}

constexpr const char* kOfflineWhy = "connection failed: the device is offline";

void LogFailure(const HttpResponse& response) {
  if (response.outcome == HttpOutcome::Ok || response.outcome == HttpOutcome::Cancelled) return;
  if (response.error.rfind(kOfflineWhy, 0) == 0) return;  // said once, when the client went offline
  Log::Warning("[HttpClient] " + response.error);
}

void RunGuarded(HttpOperation& operation, HttpResponse response) {
  try {
    operation.Complete(std::move(response));
  } catch (const std::exception& ex) {
    Log::Error(std::string("[HttpClient] answer callback failed: ") + ex.what());
  } catch (...) {
    Log::Error("[HttpClient] answer callback failed.");
  }
}

}  // namespace

namespace {
HttpClient* g_installed = nullptr;
}  // namespace

HttpClient::HttpClient() : outbox_(std::make_shared<HttpOutbox>()) {}

HttpClient::~HttpClient() {
  if (g_installed == this) g_installed = nullptr;
  if (worker_) worker_->Stop();
  for (auto& [id, operation] : pending_) operation->Abandon("the HTTP client shut down");
  pending_.clear();
}

HttpClient& HttpClient::Shared() {
  if (g_installed != nullptr) return *g_installed;
  static HttpClient processWide;
  return processWide;
}

void HttpClient::Use(HttpClient* client) { g_installed = client; }

bool HttpClient::NamesThisMachine(const std::string& url) { return IsLoopbackUrl(url); }

void HttpClient::SetOffline(bool offline) {
  if (offline && !offline_)
    Log::Info("[HttpClient] Sin red: las peticiones que saldrian de esta maquina fallan al momento.");
  offline_ = offline;
}

std::shared_ptr<HttpWorker>& HttpClient::Worker() {
  if (!worker_) worker_ = std::make_shared<HttpWorker>(outbox_);
  return worker_;
}

std::optional<HttpResponse> HttpClient::Refusal(const HttpRequest& request) const {
  if (std::string problem = CheckHttpRequest(request); !problem.empty())
    return Unsent(request, HttpOutcome::InvalidRequest, "invalid request: " + problem);
  if (offline_ && !IsLoopbackUrl(request.url)) return Unsent(request, HttpOutcome::ConnectionFailed, kOfflineWhy);
  return std::nullopt;
}

std::shared_ptr<HttpOperation> HttpClient::Send(HttpRequest request, HttpCallback onDone, std::weak_ptr<void> owner) {
  const std::uint64_t id = ++lastId_;
  std::optional<HttpResponse> answer = Refusal(request);
  std::weak_ptr<HttpWorker> sender;
  if (!answer) sender = Worker();
  auto operation = std::make_shared<HttpOperation>(id, std::move(onDone), std::move(owner), sender);
  pending_.emplace(id, operation);
  if (!answer) {
    HttpResponse stopped = Unsent(request, HttpOutcome::Failed, "request failed: the HTTP client is not running");
    if (worker_->Submit(id, std::move(request))) return operation;
    answer = std::move(stopped);
  }
  outbox_->Post({id, std::move(*answer)});
  return operation;
}

void HttpClient::StopOrphans() {
  // Gathered first: stopping drops callbacks, whose captures may send. Empty
  // (no allocation) on the frames where every owner lives.
  std::vector<std::shared_ptr<HttpOperation>> orphans;
  for (const auto& entry : pending_)
    if (entry.second->orphaned()) orphans.push_back(entry.second);
  // Stopping only asks the worker; the entry stays until the worker's word
  // that it dropped the transfer, so every id still gets one completion.
  for (const auto& operation : orphans) operation->StopOrphaned();
}

int HttpClient::DeliverCompleted() {
  StopOrphans();
  int delivered = 0;
  for (HttpCompletion& completion : outbox_->TakeAll()) {
    const auto found = pending_.find(completion.id);
    if (found == pending_.end()) continue;
    // Out of the table before any callback runs, so callbacks may send or cancel freely.
    std::shared_ptr<HttpOperation> operation = std::move(found->second);
    pending_.erase(found);
    if (operation->isDone()) continue;  // cancelled meanwhile: the late answer is dropped
    LogFailure(completion.response);
    RunGuarded(*operation, std::move(completion.response));
    ++delivered;
  }
  return delivered;
}

bool HttpClient::WaitForCompletions(std::chrono::milliseconds cap) {
  StopOrphans();  // their word comes at once instead of at the end of the transfer
  // Without a worker every answer is queued already, and with nothing in
  // flight none is coming: a caller stepping frames must not sleep for it.
  const bool answerMayCome = worker_ && !pending_.empty();
  return outbox_->WaitForAny(answerMayCome ? cap : std::chrono::milliseconds(0));
}

}  // namespace engine
