/*
 * Runs the connectivity check as a routine on a scene object and examines the text it reports,
 * first against a loopback server and then against a port that refuses connections. The check
 * reports twice through a callback: a progress text at once, then one summary with a line for each
 * probe. The tests step the engine until both have arrived.
 */
#include "game/routes/ors_connectivity_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "game/core/ui_strings.h"
#include "tests/game/core/core_test_world.h"
#include "tests/support/http_frames.h"
#include "tests/support/refused_port.h"
#include "tools/loopback/loopback_server.h"

namespace kemu {
namespace {

// Exists only because a routine needs a component to run on.
struct Host : engine::Component {};

// Steps 0.1 s at a time, stopping at the second report or after 200 steps, so a check that never
// finishes cannot hang the test. The result may then hold fewer than two reports, which is why
// callers assert the size before indexing.
std::vector<std::string> RunTest(test::CoreWorld& w, const OrsConnectivityTestSettings& s) {
  std::vector<std::string> reports;
  auto* host = w.engine().CreateObject("guide")->AddComponent<Host>();
  host->StartRoutine(RunOrsConnectivityTest(s, [&](const std::string& r) { reports.push_back(r); }));
  for (int i = 0; i < 200 && reports.size() < 2; ++i) test::StepAfterAnswers(w.world(), 0.1);
  return reports;
}

TEST(OrsConnectivityTestTest, ReportsEachProbeThenTheRoutingPathAndSendsTheUserAgent) {
  loopback::LoopbackServer server;
  server.Reply("GET", "/web", {.status = 200, .body = "home"});
  server.Reply("GET", "/tiles/0/0/0.png", {.status = 404, .body = "no"});
  server.Reply("GET", "/ors", {.status = 200, .body = "ok"});
  server.Reply("POST", "/ors", {.status = 200, .body = "{}"});
  test::CoreWorld w;
  w.Boot();
  OrsConnectivityTestSettings s;
  s.webPageUrl = server.url("/web");
  // The trailing slashes here and on the next address must not double up: the server only has
  // replies for /tiles/0/0/0.png and /ors.
  s.tileProviderHost = server.url("/tiles/");
  s.orsDefaultHost = server.url("/ors/");
  engine::LogCapture log;
  const auto reports = RunTest(w, s);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], UIStrings::Get("diag.probando"));
  const std::string& r = reports[1];
  // rfind with position 0 can match only at the start, so this tests that the report begins with
  // the title.
  EXPECT_EQ(r.rfind(UIStrings::Get("diag.titulo") + "\n", 0), 0u) << r;
  EXPECT_NE(r.find("127.0.0.1: OK (200)\n"), std::string::npos) << r;
  EXPECT_NE(r.find("127.0.0.1: " + UIStrings::Get("diag.fallo") + " (Ok, httpCode=404"), std::string::npos) << r;
  EXPECT_NE(r.find("127.0.0.1 (ORS): OK (200)\n"), std::string::npos) << r;
  EXPECT_NE(r.find("127.0.0.1 (HttpClient): OK (" + UIStrings::Get("diag.conexion_completada") + ")\n"),
            std::string::npos)
      << r;
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].header("User-Agent"), "KemuOrvalia/1.0 (KemuEngine; Linux)");
  // The POST through HttpClient comes last, after the three GET probes.
  EXPECT_EQ(seen[3].method, "POST");
  EXPECT_EQ(seen[3].body, "{}");
  EXPECT_EQ(log.count(engine::LogLevel::Info, "[RouteGuideManager][ConnTest] "), 4);
}

TEST(OrsConnectivityTestTest, UnreachableHostsAreReportedAsFailures) {
  test::RefusedPort refused;
  test::CoreWorld w;
  w.Boot();
  OrsConnectivityTestSettings s;
  const std::string base = "http://127.0.0.1:" + std::to_string(refused.port());
  s.webPageUrl = base + "/web";
  s.tileProviderHost = base;
  s.orsDefaultHost = base;
  const auto reports = RunTest(w, s);
  ASSERT_EQ(reports.size(), 2u);
  // Without any HTTP answer the code stays 0. The summary still arrives, so a failed probe does
  // not end the check early.
  EXPECT_NE(reports[1].find("(ConnectionFailed, httpCode=0"), std::string::npos) << reports[1];
  EXPECT_NE(reports[1].find("(HttpClient): " + UIStrings::Get("diag.fallo")), std::string::npos) << reports[1];
}

}  // namespace
}  // namespace kemu
