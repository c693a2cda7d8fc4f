/*
 * Adapts the shared HTTP client to the tile fetcher interface: the request's limits are copied
 * into an HttpRequest, the response is translated before the caller's callback sees it, and the
 * returned handle can cancel the operation. Users of DefaultTileFetcher share one instance and
 * with it the remembered answer for the last template.
 */
#include "engine/mapview/http_tile_fetcher.h"

#include "engine/mapview/tile_manager.h"
#include "engine/net/http_client.h"

namespace engine {
namespace {

class HttpTileFetch final : public TileFetch {
 public:
  explicit HttpTileFetch(std::shared_ptr<HttpOperation> op) : op_(std::move(op)) {}
  void Cancel() override {
    if (op_) op_->Cancel();
  }

 private:
  std::shared_ptr<HttpOperation> op_;
};

TileFetchResult ToResult(const HttpResponse& r) {
  TileFetchResult out;
  out.answered = r.answered();
  out.status = r.status;
  out.error = r.answered() ? std::string() : ToString(r);
  // Marks failures that another try may cure: no connection, a timeout, 429 or a 5xx status. A 404
  // is final.
  out.transient = r.outcome == HttpOutcome::ConnectionFailed || r.outcome == HttpOutcome::Timeout ||
                  (r.answered() && (r.status == 429 || r.status >= 500));
  if (r.succeeded()) out.body = r.body;
  return out;
}

}  // namespace

std::shared_ptr<TileFetch> HttpTileFetcher::Fetch(const TileFetchRequest& request, Callback onDone) {
  HttpRequest http;
  http.url = request.url;
  http.userAgent = request.userAgent;
  http.maxResponseBytes = request.maxBytes;
  http.timeoutSec = request.timeoutSec;
  http.headers.push_back({"Accept", "image/png,image/jpeg;q=0.9,*/*;q=0.5"});
  auto op =
      HttpClient::Shared().Send(std::move(http), [cb = std::move(onDone)](const HttpResponse& r) { cb(ToResult(r)); });
  return std::make_shared<HttpTileFetch>(std::move(op));
}

bool HttpTileFetcher::Reachable(const std::string& urlTemplate) {
  if (!HttpClient::Shared().offline()) return true;
  // Repeated calls with the same template reuse the stored answer; a different one replaces it.
  if (!checked_ || urlTemplate != checkedTemplate_) {
    checkedTemplate_ = urlTemplate;
    checkedLocal_ = HttpClient::NamesThisMachine(urlTemplate);
    checked_ = true;
  }
  return checkedLocal_;
}

std::shared_ptr<TileFetcher> DefaultTileFetcher() {
  static const auto fetcher = std::make_shared<HttpTileFetcher>();
  return fetcher;
}

}  // namespace engine
