// An HTTP answer as the client takes it in, from the header lines (as the
// transfer hands them over) to what the route guide makes of it. The input is
// the raw answer: header lines, a blank line, the body.

#include <string>

#include "engine/net/http_response.h"
#include "fuzz/fuzz_support.h"
#include "game/routes/ors_exchange.h"
#include "game/routes/ors_outcome.h"
#include "game/routes/ors_route_parse.h"

namespace {

constexpr const char* kUrl = "https://api.openrouteservice.org/v2/directions/foot-walking/json";

// The status of a status line ("HTTP/1.1 404 Not Found"); 0 when there is none.
// The transfer takes it from curl, which reads it the same way.
int StatusOf(std::string_view line) {
  if (!line.starts_with("HTTP/")) return 0;
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos || line.size() < space + 4) return 0;
  int status = 0;
  for (const char c : line.substr(space + 1, 3)) {
    if (c < '0' || c > '9') return 0;
    status = status * 10 + (c - '0');
  }
  return status;
}

engine::HttpResponse ReadAnswer(std::string_view raw) {
  engine::HttpResponse response;
  std::size_t end = raw.find("\r\n\r\n");
  end = end == std::string_view::npos ? raw.size() : end + 4;
  for (std::string_view head = raw.substr(0, end); !head.empty();) {
    const std::size_t lineEnd = head.find('\n');
    const std::string_view line = head.substr(0, lineEnd == std::string_view::npos ? head.size() : lineEnd + 1);
    if (const int status = StatusOf(line); status != 0) response.status = status;
    engine::ReadAnswerHeaderLine(response, line);
    head.remove_prefix(line.size());
  }
  response.body = std::string(raw.substr(end));
  if (response.status == 0) {
    response.outcome = engine::HttpOutcome::ConnectionFailed;
    response.error = "no status line";
    return response;
  }
  response.outcome = engine::HttpOutcome::Ok;
  response.contentType = response.header("Content-Type");
  return response;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const engine::HttpResponse response = ReadAnswer(fuzzing::AsText(data, size));
  for (const auto& [name, value] : response.headers)
    fuzzing::Require(!name.empty() && name.find(':') == std::string::npos, "a header has a name without a colon");
  (void)engine::ToString(response);

  const kemu::OrsHttpResult result = kemu::ToOrsHttpResult(response, kUrl);
  fuzzing::Require(result.ok == response.succeeded(), "only a 2xx answer is a success");
  fuzzing::Require(result.error.find_first_of("\r\n") == std::string::npos, "an error text stays on one line");
  const kemu::OrsOutcomeReading reading = kemu::LeerResultadoOrs(result);
  const bool hasKind = reading.kind != kemu::RouteFailureKind::Ninguno;
  fuzzing::Require(reading.exito != hasKind, "an answer is a success or has a failure kind");
  (void)kemu::OrsExchangeLogLine(result);
  if (reading.exito) kemu::ParseOrsRoute(result.text);
  return 0;
}
