#pragma once
// One routing-service exchange on the shared HTTP client, and the request
// routine's wait for it.
//
// The exchange ends by itself: answered, failed, or at its time limit (the
// client's own). The wait gives up 3 s after that limit in unscaled frame
// time, covering an exchange that somehow does not end; giving up cancels it.

#include <memory>
#include <string>
#include <string_view>

#include "engine/net/http_operation.h"
#include "engine/net/http_request.h"

namespace kemu {

// The outcome of one exchange, as a value.
struct OrsHttpResult {
  bool ok = false;       // the server answered with a 2xx status
  bool hasText = false;  // an answer body was received (also for error statuses)
  std::string text;      // the answer body
  std::string error;     // what went wrong; empty when ok. Never holds the key or the query.
  int status = 0;        // HTTP status; 0 when the server never answered
  engine::HttpOutcome outcome = engine::HttpOutcome::Failed;  // transport outcome

  // The server answered with some HTTP status (2xx or error).
  bool answered() const { return outcome == engine::HttpOutcome::Ok && status > 0; }
};

// Longest piece of an error body quoted in error texts, in characters.
inline constexpr std::size_t OrsErrorBodyMaxChars = 300;

// The answer as the route guide reads it. Error statuses read "HTTP 404 Not
// Found -- respuesta del servidor: <body on one line, 300 characters at most>
// -- url: <address without query>". A server may quote the request's key back
// (in any encoding): `secret` is removed from the error text before anyone
// logs, shows or stores it.
OrsHttpResult ToOrsHttpResult(const engine::HttpResponse& response, const std::string& url,
                              std::string_view secret = {});

class OrsExchange {
 public:
  enum class Espera { Esperando, Terminado, Abandonado };

  OrsExchange(std::shared_ptr<engine::HttpOperation> operation, std::string url, double timeoutSeconds,
              std::string secret = {});

  bool isDone() const { return operation_->isDone(); }
  // The outcome once done (a Failed record before).
  OrsHttpResult result() const;
  // One frame of the request routine's wait: adds `unscaledDt` while not done;
  // at the time limit + 3 s it cancels the exchange and answers Abandonado.
  Espera Poll(double unscaledDt);
  double elapsedSeconds() const { return elapsed_; }
  void Cancel() { operation_->Cancel(); }

 private:
  std::shared_ptr<engine::HttpOperation> operation_;
  std::string url_;
  std::string secret_;  // kept out of every error text
  double timeoutSeconds_;
  double elapsed_ = 0;
};

// POSTs `postData` (UTF-8 JSON) to `url` with `headers` (a "Content-Type" among
// them is replaced by the JSON one) and a `timeoutSeconds` limit, on the
// shared routing client; without that client the exchange is done at once,
// failed with OrsHttpClientUnavailableText(). The "Authorization" value is the
// secret its error texts never quote.
std::shared_ptr<OrsExchange> SendOrsViaHttpClientAsync(const std::string& url, const std::string& postData,
                                                       const engine::HttpHeaders& headers, double timeoutSeconds);

}  // namespace kemu
