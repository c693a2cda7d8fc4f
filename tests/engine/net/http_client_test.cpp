#include "engine/net/http_client.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "tests/support/http_wait.h"
#include "tests/support/refused_port.h"
#include "tests/support/temp_folder.h"
#include "tools/loopback/loopback_server.h"

namespace engine {
namespace {

using kemu::loopback::LoopbackFault;
using kemu::loopback::LoopbackReply;
using kemu::loopback::LoopbackServer;
using kemu::test::Exchange;

constexpr auto kCap = std::chrono::seconds(10);

class HttpClientTest : public ::testing::Test {
 protected:
  HttpRequest Get(const std::string& path) const {
    HttpRequest request;
    request.url = server.url(path);
    return request;
  }

  LoopbackServer server;  // declared first: outlives the client
  HttpClient client;
};

TEST_F(HttpClientTest, RequestReachesTheServerExactly) {
  server.Reply("PUT", "/api/progreso", {.status = 200, .body = "{}"});
  HttpRequest request = Get("/api/progreso?player=7&x=a%20b");
  request.method = "PUT";
  request.headers = {
      {"Authorization", "Bearer token-123"}, {"Content-Type", "application/json"}, {"X-Kemu-Player", "7"}};
  request.body = std::string("{\"score\":1}\0\r\nbinary\xff", 20);

  const HttpResponse response = Exchange(client, request);

  ASSERT_EQ(response.outcome, HttpOutcome::Ok) << ToString(response);
  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "PUT");
  EXPECT_EQ(seen[0].path, "/api/progreso");
  EXPECT_EQ(seen[0].query, "player=7&x=a%20b");
  EXPECT_EQ(seen[0].body, request.body);
  EXPECT_EQ(seen[0].header("Authorization"), "Bearer token-123");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].header("User-Agent"), "Kemu/0.1 (city-exploration game)");
  EXPECT_EQ(seen[0].header("X-Kemu-Player"), "7");
  EXPECT_EQ(seen[0].header("Expect"), "");
}

// What goes on the wire is what the request names: curl's own form-encoding
// content type never appears, a body always travels with its length (an
// empty one too, so no server waits for more), and a write is never re-sent
// to where a redirect points.
TEST_F(HttpClientTest, WritesCarryOnlyTheirOwnHeadersAndFollowNoRedirect) {
  struct Case {
    const char* method;
    const char* body;
    const char* contentType;  // given by the caller; "" = none
  };
  const Case cases[] = {{"POST", "a=1", ""},      {"PUT", "", ""},    {"PUT", "{}", ""},
                        {"DELETE", "", ""},       {"DELETE", "ids=3", ""},
                        {"DELETE", "{\"id\":3}", "application/json"}, {"PATCH", "p", "text/plain"}};
  server.SetDefaultHandler([](const kemu::loopback::RecordedRequest&) {
    return LoopbackReply{.status = 307, .headers = {{"Location", "/moved"}}};
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " body=" + c.body + " type=" + c.contentType);
    const std::size_t before = server.requests().size();
    HttpRequest request = Get("/write");
    request.method = c.method;
    request.body = c.body;
    if (*c.contentType != '\0') request.headers = {{"Content-Type", c.contentType}};
    const HttpResponse response = Exchange(client, request);
    EXPECT_EQ(response.status, 307) << ToString(response);
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().body, c.body);
    EXPECT_EQ(seen.back().header("Content-Length"), std::to_string(std::string_view(c.body).size()));
    EXPECT_EQ(seen.back().header("Content-Type"), c.contentType);
    EXPECT_EQ(seen.back().header("Expect"), "");
  }
}

TEST_F(HttpClientTest, EveryMethodKeepsItsNameAndBody) {
  const std::pair<const char*, const char*> cases[] = {{"GET", ""},     {"HEAD", ""},    {"POST", "p"},
                                                       {"PUT", "u"},    {"PATCH", "pa"}, {"DELETE", ""},
                                                       {"DELETE", "d"}, {"OPTIONS", ""}};
  server.SetDefaultHandler([](const kemu::loopback::RecordedRequest&) { return LoopbackReply{.body = "ok"}; });
  for (const auto& [method, body] : cases) {
    SCOPED_TRACE(std::string(method) + " body=" + body);
    const std::size_t before = server.requests().size();
    HttpRequest request = Get("/m");
    request.method = method;
    request.body = body;
    const HttpResponse response = Exchange(client, request);
    ASSERT_EQ(response.outcome, HttpOutcome::Ok) << ToString(response);
    EXPECT_EQ(response.body, std::string(method) == "HEAD" ? "" : "ok");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), before + 1);
    EXPECT_EQ(seen.back().method, method);
    EXPECT_EQ(seen.back().body, body);
  }
}

TEST_F(HttpClientTest, ErrorStatusesAreAnswersNotFailures) {
  struct Case {
    int status;
    const char* reason;
    bool succeeded;
  };
  const Case cases[] = {{200, "OK", true}, {404, "Not Found", false}, {500, "Internal Server Error", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string path = "/status/" + std::to_string(c.status);
    server.Reply("GET", path, {.status = c.status, .body = "b" + path, .contentType = "application/json"});
    const HttpResponse response = Exchange(client, Get(path));
    EXPECT_EQ(response.outcome, HttpOutcome::Ok) << ToString(response);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.reason, c.reason);
    EXPECT_EQ(response.succeeded(), c.succeeded);
    EXPECT_EQ(response.body, "b" + path);
    EXPECT_EQ(response.contentType, "application/json");
    EXPECT_EQ(response.error, "");
  }
}

TEST_F(HttpClientTest, BodyCapIsExactWithOrWithoutDeclaredLength) {
  constexpr std::size_t kCapBytes = 3000;
  for (bool chunked : {false, true}) {
    for (std::size_t size : {kCapBytes, kCapBytes + 1}) {
      SCOPED_TRACE((chunked ? "chunked, " : "with length, ") + std::to_string(size) + " bytes");
      server.Reply("GET", "/big", {.body = std::string(size, 'x'), .chunked = chunked});
      HttpRequest request = Get("/big");
      request.maxResponseBytes = kCapBytes;
      const HttpResponse response = Exchange(client, request);
      if (size <= kCapBytes) {
        EXPECT_EQ(response.outcome, HttpOutcome::Ok) << ToString(response);
        EXPECT_EQ(response.body.size(), size);
      } else {
        EXPECT_EQ(response.outcome, HttpOutcome::TooLarge) << ToString(response);
        EXPECT_EQ(response.body, "");
        EXPECT_NE(response.error.find("3000 bytes"), std::string::npos) << response.error;
      }
    }
  }
}

// A HEAD answer carries no body: the length it declares is the size of what a
// GET would fetch, so the cap does not apply to it (a connectivity probe of a
// large page must not read as a failure), while the GET fails before its body.
TEST_F(HttpClientTest, DeclaredLengthAboveTheCapFailsAGetButNotAHead) {
  const std::string body(4096, 'x');
  server.Reply("GET", "/large", {.body = body});
  server.Reply("HEAD", "/large", {.body = body});
  for (const char* method : {"GET", "HEAD"}) {
    SCOPED_TRACE(method);
    HttpRequest request = Get("/large");
    request.method = method;
    request.maxResponseBytes = 1024;
    const HttpResponse response = Exchange(client, request);
    EXPECT_EQ(response.body, "");
    if (std::string(method) == "GET") {
      EXPECT_EQ(response.outcome, HttpOutcome::TooLarge) << ToString(response);
      EXPECT_NE(response.error.find("1024 bytes"), std::string::npos) << response.error;
    } else {
      EXPECT_EQ(response.outcome, HttpOutcome::Ok) << ToString(response);
      EXPECT_EQ(response.status, 200);
      EXPECT_EQ(response.header("Content-Length"), "4096");
    }
  }
}

TEST_F(HttpClientTest, TransportFaultsBecomeOutcomes) {
  kemu::test::RefusedPort refused;
  server.Reply("GET", "/reset", {.fault = LoopbackFault::Reset});
  server.Reply("GET", "/garbage", {.contentType = "application/json", .fault = LoopbackFault::GarbageBody});
  server.Reply("GET", "/slow", {.body = "late", .delayMs = 30});
  struct Case {
    const char* name;
    std::string url;
    HttpOutcome outcome;
    std::string body;
  };
  const Case cases[] = {
      {"connection refused", refused.url("/x"), HttpOutcome::ConnectionFailed, ""},
      {"closed without answer", server.url("/reset"), HttpOutcome::ConnectionFailed, ""},
      {"garbage body", server.url("/garbage"), HttpOutcome::Ok, kemu::loopback::GarbageBytes()},
      {"delayed answer", server.url("/slow"), HttpOutcome::Ok, "late"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request;
    request.url = c.url;
    const HttpResponse response = Exchange(client, request);
    EXPECT_EQ(response.outcome, c.outcome) << ToString(response);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(response.error.empty(), c.outcome == HttpOutcome::Ok) << response.error;
  }
}

TEST_F(HttpClientTest, StalledServerEndsInTimeoutAndTheConnectionIsClosed) {
  server.Reply("GET", "/stall", {.fault = LoopbackFault::Stall});
  HttpRequest request = Get("/stall");
  request.timeoutSec = 0.3;
  const HttpResponse response = Exchange(client, request);
  EXPECT_EQ(response.outcome, HttpOutcome::Timeout) << ToString(response);
  EXPECT_NE(response.error.find("timeout"), std::string::npos) << response.error;
  EXPECT_TRUE(server.WaitForHangUps(1, kCap));
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyWhenAsked) {
  server.Reply("GET", "/old", {.status = 302, .headers = {{"Location", "/new"}}});
  server.Reply("GET", "/new", {.body = "moved here"});

  const HttpResponse kept = Exchange(client, Get("/old"));
  EXPECT_EQ(kept.outcome, HttpOutcome::Ok);
  EXPECT_EQ(kept.status, 302);
  EXPECT_EQ(kept.header("location"), "/new");
  ASSERT_EQ(server.requests().size(), 1u);

  HttpRequest follow = Get("/old");
  follow.followRedirects = true;
  const HttpResponse followed = Exchange(client, follow);
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "moved here");
  EXPECT_EQ(followed.header("Location"), "");  // headers of the last answer only
}

TEST_F(HttpClientTest, InvalidRequestIsAnsweredThroughTheQueueWithoutSending) {
  for (const std::string& url : {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/f",
                                 std::string("file:///etc/passwd"), std::string("gopher://127.0.0.1/")}) {
    SCOPED_TRACE(url);
    int calls = 0;
    HttpRequest request;
    request.url = url;
    auto operation = client.Send(request, [&](const HttpResponse&) { ++calls; });
    EXPECT_EQ(calls, 0);  // never inside Send
    const HttpResponse response = kemu::test::AwaitAnswer(client, operation);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(response.outcome, HttpOutcome::InvalidRequest);
    EXPECT_NE(response.error.find("use http or https"), std::string::npos) << response.error;
  }
  EXPECT_TRUE(server.requests().empty());
}

// A backend with its own certificate is reached only through the CA file
// that names it; without it, or with a file that is not there, the exchange
// fails as a TLS failure before any request is sent.
TEST_F(HttpClientTest, TlsPeerIsTrustedOnlyThroughItsCaFile) {
  LoopbackServer tlsServer({.tls = true});
  tlsServer.Reply("GET", "/secure", {.body = "trusted"});
  HttpClient tlsClient;  // gone first: its kept connection must not hold the server's stop
  kemu::test::TempFolder folder;
  struct Case {
    const char* name;
    std::string caFile;
    HttpOutcome outcome;
  };
  const Case cases[] = {{"system authorities", "", HttpOutcome::TlsFailed},
                        {"the server's certificate", kemu::loopback::DefaultCertificateFile(), HttpOutcome::Ok},
                        {"missing file", folder.path() + "/absent.pem", HttpOutcome::TlsFailed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request;
    request.url = tlsServer.url("/secure");
    request.caFile = c.caFile;
    const HttpResponse response = Exchange(tlsClient, request);
    EXPECT_EQ(response.outcome, c.outcome) << ToString(response);
    EXPECT_EQ(response.body, c.outcome == HttpOutcome::Ok ? "trusted" : "");
    EXPECT_EQ(response.error.empty(), c.outcome == HttpOutcome::Ok) << response.error;
  }
  EXPECT_EQ(tlsServer.requests().size(), 1u);
}

TEST_F(HttpClientTest, SecretsStayOutOfLogsAndErrorTexts) {
  LogCapture log;
  kemu::test::RefusedPort refused;
  server.Reply("GET", "/private", {.status = 500});
  std::vector<HttpResponse> answers;
  for (const std::string& url : {refused.url("/p?key=sekrit-query"), server.url("/private?key=sekrit-query"),
                                 std::string("ftp://user:sekrit-pass@127.0.0.1/?key=sekrit-query")}) {
    HttpRequest request;
    request.url = url;
    request.headers = {{"Authorization", "Bearer sekrit-token"}};
    answers.push_back(Exchange(client, request));
  }
  ASSERT_FALSE(log.lines().empty());
  EXPECT_TRUE(log.contains("127.0.0.1"));
  for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("sekrit"), std::string::npos) << line.text;
  for (const auto& answer : answers) EXPECT_EQ(answer.error.find("sekrit"), std::string::npos) << answer.error;
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(HttpClientOfflineTest, OfflineKeepsEverythingButLoopbackOnTheMachine) {
  kemu::loopback::LoopbackServer server;
  server.Reply("GET", "/ok", {.status = 200, .body = "here"});
  HttpClient client;
  client.SetOffline(true);
  HttpRequest away;
  away.url = "https://tile.openstreetmap.org/1/0/0.png";
  const HttpResponse refused = kemu::test::Exchange(client, away);
  EXPECT_EQ(refused.outcome, HttpOutcome::ConnectionFailed);
  EXPECT_NE(refused.error.find("offline"), std::string::npos);
  // Names that only look like this machine stay refused.
  for (const char* lookalike : {"http://127.0.0.1.example.com/x", "http://127.0.0.1@example.com/x",
                                "http://localhost.example.com/x", "http://127.1/x"}) {
    SCOPED_TRACE(lookalike);
    HttpRequest r;
    r.url = lookalike;
    EXPECT_NE(kemu::test::Exchange(client, r).error.find("offline"), std::string::npos);
  }
  HttpRequest invalid;
  invalid.url = "ftp://127.0.0.1/x";
  EXPECT_EQ(kemu::test::Exchange(client, invalid).outcome, HttpOutcome::InvalidRequest);
  EXPECT_FALSE(client.started()) << "refusals are answered without curl or its thread";

  HttpRequest local;
  local.url = server.url("/ok");
  EXPECT_EQ(kemu::test::Exchange(client, local).body, "here");
  EXPECT_TRUE(client.started());
}

}  // namespace
}  // namespace engine
