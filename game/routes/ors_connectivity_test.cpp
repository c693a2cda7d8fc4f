/*
 * Runs as a coroutine that sends three plain requests one after another, then a routing exchange
 * without headers, and gathers one text line for each. The same findings go to the log as they
 * arrive, while the caller gets the full text only at the end. Failures become lines of the report
 * and do not stop the later checks.
 */
#include "game/routes/ors_connectivity_test.h"

#include <memory>

#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "engine/net/http_request.h"
#include "engine/scene/time.h"
#include "game/core/ui_strings.h"
#include "game/routes/ors_exchange.h"

namespace kemu {
namespace {

constexpr const char* kTag = "[RouteGuideManager][ConnTest] ";

// Lets a path such as "/0/0/0.png" be appended without doubling the slash.
std::string TrimSlashes(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// The host name of an address ("https://a.b:8/x" -> "a.b").
std::string HostOf(const std::string& url) {
  // Text without a scheme is read from its start. A separator that isn't found gives npos, with
  // which substr keeps everything.
  const auto scheme = url.find("://");
  const std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
  const std::string hostPort = rest.substr(0, rest.find_first_of("/?#"));
  return hostPort.substr(0, hostPort.find(':'));
}

struct Probe {
  std::string label;
  std::string url;
};

std::string ProbeLine(const Probe& probe, const engine::HttpResponse& r) {
  // Redirect statuses pass as reachable; a 404 is reported as a failure although the host
  // answered.
  const bool ok = r.outcome == engine::HttpOutcome::Ok && r.status < 400;
  const std::string state = engine::ToString(r.outcome);
  engine::Log::Info(kTag + probe.label + " -> result=" + state + " httpCode=" + std::to_string(r.status) +
                    " error=" + r.error + " url=" + engine::RedactedTarget(probe.url));
  if (ok) return probe.label + ": OK (" + std::to_string(r.status) + ")\n";
  return probe.label + ": " + UIStrings::Get("diag.fallo") + " (" + state + ", httpCode=" + std::to_string(r.status) +
         ", error=" + r.error + ")\n";
}

std::string RoutingLine(const std::string& host, const OrsExchange& exchange) {
  const std::string head = host + " (HttpClient): ";
  // Tested before result() is read, because an unfinished exchange yields a default record with an
  // empty error.
  if (!exchange.isDone()) {
    engine::Log::Info(kTag + head + "-> timeout sin completar");
    return head + UIStrings::Get("diag.fallo") + " (" + UIStrings::Get("diag.timeout") + ")\n";
  }
  const OrsHttpResult r = exchange.result();
  engine::Log::Info(kTag + head + "-> conexion=" + (r.ok ? "True" : "False") + " error=" + r.error);
  if (r.ok) return head + "OK (" + UIStrings::Get("diag.conexion_completada") + ")\n";
  return head + UIStrings::Get("diag.fallo") + " (" + r.error + ")\n";
}

}  // namespace

std::string OrsConnectivityUserAgent(const OrsConnectivityTestSettings& s) {
  return "KemuOrvalia/1.0 (" + s.engineName + "; " + s.platformName + ")";
}

// Both parameters are taken by value so that they live in the coroutine frame; references could
// dangle after the first suspension.
engine::Routine RunOrsConnectivityTest(OrsConnectivityTestSettings s, std::function<void(const std::string&)> report) {
  report(UIStrings::Get("diag.probando"));
  std::string text = UIStrings::Get("diag.titulo") + "\n";
  const std::string orsHost = TrimSlashes(s.orsDefaultHost);
  const Probe probes[] = {
      {HostOf(s.webPageUrl), s.webPageUrl},
      {HostOf(s.tileProviderHost), TrimSlashes(s.tileProviderHost) + "/0/0/0.png"},
      {HostOf(orsHost) + " (ORS)", orsHost},
  };
  // Each probe is awaited before the next is sent, so with the default limit of 8 s the three can
  // take about 24 s together.
  for (const Probe& probe : probes) {
    engine::HttpRequest request;
    request.url = probe.url;
    request.timeoutSec = s.probeTimeoutSec;
    request.userAgent = OrsConnectivityUserAgent(s);
    auto operation = engine::HttpClient::Shared().Send(std::move(request));
    co_await operation;
    text += ProbeLine(probe, operation->response());
  }
  // The routing path itself: the public host's root, an empty JSON body.
  auto exchange = SendOrsViaHttpClientAsync(orsHost, "{}", {}, s.probeTimeoutSec);
  double waited = 0;
  // Counts unscaled time, so a paused or slowed game does not stretch the wait. The default 9 s
  // outlasts the exchange's own 8 s limit, leaving it a second to end with its own error.
  while (!exchange->isDone() && waited < s.routingWaitSec) {
    waited += engine::Time::unscaledDeltaTime();
    co_await engine::NextFrame{};
  }
  text += RoutingLine(HostOf(orsHost), *exchange);
  // Cancelled only after its line is written, so the report says timeout and not the result of the
  // cancellation.
  if (!exchange->isDone()) exchange->Cancel();
  report(text);
}

}  // namespace kemu
