/*
 * Sends a routing request and wraps the running operation, its address and its secret in an
 * OrsExchange. The caller then polls once per frame until the exchange ends or is given up, and
 * reads result(), which converts the response anew on each call. A missing client produces an
 * operation that is already completed, so callers follow the same path in both cases. Error texts
 * pass through redaction while they are built.
 */
#include "game/routes/ors_exchange.h"

#include <strings.h>
#include <algorithm>
#include <utility>

#include "engine/base/secret_redaction.h"
#include "engine/net/http_client.h"
#include "game/routes/ors_shared_client.h"

namespace kemu {
namespace {

// The body on one line: line breaks and other control bytes become blanks,
// `secret` is hidden, ends trimmed, cut after OrsErrorBodyMaxChars characters
// (never inside a UTF-8 sequence) with "..." appended.
std::string CuerpoEnUnaLinea(const std::string& body, std::string_view secret) {
  std::string line = engine::RedactSecret(body, secret);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  // Turning control bytes into blanks can create a match that the raw body lacked: "Bearer\nk"
  // becomes "Bearer k".
  line = engine::RedactSecret(line, secret);
  const auto first = line.find_first_not_of(' ');
  // A body of blanks alone counts as empty, and the caller writes "(cuerpo vacio)" for it.
  if (first == std::string::npos) return "";
  line = line.substr(first, line.find_last_not_of(' ') - first + 1);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;  // continuation byte
    // Reached only at the first byte of a character, so the cut falls between characters. A line
    // of exactly 300 is returned whole; the 301st triggers the cut.
    if (chars == OrsErrorBodyMaxChars) return line.substr(0, i) + "...";
    ++chars;
  }
  return line;
}

// The exchange that never left: no client to send it with.
std::shared_ptr<engine::HttpOperation> SinCliente() {
  auto operation = std::make_shared<engine::HttpOperation>(0, engine::HttpCallback{}, std::weak_ptr<void>{},
                                                           std::weak_ptr<engine::HttpWorker>{});
  engine::HttpResponse response;
  response.outcome = engine::HttpOutcome::Failed;
  response.error = OrsHttpClientUnavailableText();
  operation->Complete(std::move(response));
  return operation;
}

// Header names are compared without regard to case, as HTTP defines them. The first match wins,
// and no match gives an empty secret.
std::string ClaveDe(const engine::HttpHeaders& headers) {
  for (const auto& [name, value] : headers)
    if (::strcasecmp(name.c_str(), "Authorization") == 0) return value;
  return {};
}

}  // namespace

OrsHttpResult ToOrsHttpResult(const engine::HttpResponse& r, const std::string& url, std::string_view secret) {
  OrsHttpResult result;
  result.outcome = r.outcome;
  // Without an answer, status stays 0 and hasText false; an empty error text is replaced by the
  // outcome's name.
  if (r.outcome != engine::HttpOutcome::Ok) {
    result.error = engine::RedactSecret(r.error.empty() ? engine::ToString(r.outcome) : r.error, secret);
    return result;
  }
  result.status = r.status;
  result.hasText = true;
  result.text = r.body;
  if (r.succeeded()) {
    result.ok = true;
    return result;
  }
  // Hidden before the cut, so no part of the secret survives at the edge.
  const std::string cuerpo = CuerpoEnUnaLinea(r.body, secret);
  // The assembled line is redacted once more because the reason phrase also comes from the server.
  result.error =
      engine::RedactSecret("HTTP " + std::to_string(r.status) + (r.reason.empty() ? "" : " " + r.reason) +
                               " -- respuesta del servidor: " + (cuerpo.empty() ? "(cuerpo vacio)" : cuerpo) +
                               " -- url: " + engine::RedactedTarget(url),
                           secret);
  return result;
}

OrsExchange::OrsExchange(std::shared_ptr<engine::HttpOperation> operation, std::string url, double timeoutSeconds,
                         std::string secret)
    : operation_(std::move(operation)),
      url_(std::move(url)),
      secret_(std::move(secret)),
      timeoutSeconds_(timeoutSeconds) {}

OrsHttpResult OrsExchange::result() const {
  if (!operation_->isDone()) return {};
  return ToOrsHttpResult(operation_->response(), url_, secret_);
}

OrsExchange::Espera OrsExchange::Poll(double unscaledDt) {
  // Checked before the time, so an exchange that finished late still counts as Terminado.
  if (operation_->isDone()) return Espera::Terminado;
  elapsed_ += unscaledDt;
  // With a limit of 8 s, the wait is given up on the first frame where the total reaches 11 s.
  if (elapsed_ < timeoutSeconds_ + 3.0) return Espera::Esperando;
  operation_->Cancel();
  return Espera::Abandonado;
}

std::shared_ptr<OrsExchange> SendOrsViaHttpClientAsync(const std::string& url, const std::string& postData,
                                                       const engine::HttpHeaders& headers, double timeoutSeconds) {
  std::string secret = ClaveDe(headers);
  engine::HttpClient* client = GetSharedOrsHttpClient();
  if (!client) return std::make_shared<OrsExchange>(SinCliente(), url, timeoutSeconds, std::move(secret));
  engine::HttpRequest request;
  request.method = "POST";
  request.url = url;
  // The caller's content type is left out here so that the request carries just one, added below.
  for (const auto& [name, value] : headers)
    if (::strcasecmp(name.c_str(), "Content-Type") != 0) request.headers.emplace_back(name, value);
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = postData;
  request.timeoutSec = timeoutSeconds;
  // A limit of 8 s also allows 8 s for connecting, while one of 30 s allows 10.
  request.connectTimeoutSec = std::min(10.0, timeoutSeconds);
  auto operation = client->Send(std::move(request));
  return std::make_shared<OrsExchange>(std::move(operation), url, timeoutSeconds, std::move(secret));
}

}  // namespace kemu
