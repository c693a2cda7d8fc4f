#include "game/routes/ors_exchange.h"

#include <algorithm>
#include <strings.h>
#include <utility>

#include "engine/net/http_client.h"

namespace kemu {
namespace {

// The body on one line: line breaks and other control bytes become blanks,
// ends trimmed, cut after OrsErrorBodyMaxChars characters (never inside a
// UTF-8 sequence) with "..." appended.
std::string CuerpoEnUnaLinea(const std::string& body) {
  std::string line = body;
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  const auto first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  line = line.substr(first, line.find_last_not_of(' ') - first + 1);
  std::size_t chars = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (chars == OrsErrorBodyMaxChars) return line.substr(0, i) + "...";
    ++chars;
  }
  return line;
}

}  // namespace

OrsHttpResult ToOrsHttpResult(const engine::HttpResponse& r, const std::string& url) {
  OrsHttpResult result;
  result.outcome = r.outcome;
  if (r.outcome != engine::HttpOutcome::Ok) {
    result.error = r.error.empty() ? engine::ToString(r.outcome) : r.error;
    return result;
  }
  result.status = r.status;
  result.hasText = true;
  result.text = r.body;
  if (r.succeeded()) {
    result.ok = true;
    return result;
  }
  const std::string cuerpo = CuerpoEnUnaLinea(r.body);
  result.error = "HTTP " + std::to_string(r.status) + (r.reason.empty() ? "" : " " + r.reason) +
                 " -- respuesta del servidor: " + (cuerpo.empty() ? "(cuerpo vacio)" : cuerpo) +
                 " -- url: " + engine::RedactedTarget(url);
  return result;
}

OrsExchange::OrsExchange(std::shared_ptr<engine::HttpOperation> operation, std::string url, double timeoutSeconds)
    : operation_(std::move(operation)), url_(std::move(url)), timeoutSeconds_(timeoutSeconds) {}

OrsHttpResult OrsExchange::result() const {
  if (!operation_->isDone()) return {};
  return ToOrsHttpResult(operation_->response(), url_);
}

OrsExchange::Espera OrsExchange::Poll(double unscaledDt) {
  if (operation_->isDone()) return Espera::Terminado;
  elapsed_ += unscaledDt;
  if (elapsed_ < timeoutSeconds_ + 3.0) return Espera::Esperando;
  operation_->Cancel();
  return Espera::Abandonado;
}

std::shared_ptr<OrsExchange> SendOrsViaHttpClientAsync(const std::string& url, const std::string& postData,
                                                       const engine::HttpHeaders& headers, double timeoutSeconds) {
  engine::HttpRequest request;
  request.method = "POST";
  request.url = url;
  for (const auto& [name, value] : headers)
    if (::strcasecmp(name.c_str(), "Content-Type") != 0) request.headers.emplace_back(name, value);
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = postData;
  request.timeoutSec = timeoutSeconds;
  request.connectTimeoutSec = std::min(10.0, timeoutSeconds);
  auto operation = engine::HttpClient::Shared().Send(std::move(request));
  return std::make_shared<OrsExchange>(std::move(operation), url, timeoutSeconds);
}

}  // namespace kemu
