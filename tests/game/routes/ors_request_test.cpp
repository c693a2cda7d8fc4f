// The request as it reaches a loopback routing service.
#include "game/routes/ors_request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "engine/net/http_client.h"
#include "game/routes/ors_exchange.h"
#include "game/routes/ors_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"
#include "tools/loopback/loopback_server.h"

namespace kemu {
namespace {

// Has the connection closed after the reply, so nothing is left open for a later exchange.
const loopback::LoopbackHeaders kClose = {{"Connection", "close"}};

// Builds the request from settings, sends it over a real connection and compares what the server
// recorded, so changes made by the HTTP layer are covered too.
TEST(OrsRequestTest, RequestReachesTheServiceWithTheExactBodyAndHeaders) {
  loopback::LoopbackServer server;
  server.Reply("POST", "/v2/directions/foot-walking", {.body = "{}", .headers = kClose});
  OrsSettings settings;
  settings.orsApiKey = "test-key-123";
  settings.orsBaseUrl = server.url("/") + "//";  // trailing slashes must not double up

  // The points are given as latitude, longitude, while the body checked below lists longitude
  // first: {43.7310, 7.4225} becomes [7.4225,43.731].
  const auto request = BuildOrsRouteRequest(settings, {43.7310, 7.4225}, {43.73351, -7.1});
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->url, server.url("/v2/directions/foot-walking"));
  // A caller's own content type gives way to the JSON one.
  auto headers = request->headers;
  // Written in lower case on purpose: header names ignore case, so this must be recognised as the
  // same header as Content-Type.
  headers.emplace_back("content-type", "text/plain");
  auto exchange = SendOrsViaHttpClientAsync(request->url, request->body, headers, OrsTimeLimitSeconds(settings));
  auto& http = engine::HttpClient::Shared();
  while (!exchange->isDone() && http.WaitForCompletions(std::chrono::seconds(5))) http.DeliverCompleted();
  ASSERT_TRUE(exchange->result().ok) << exchange->result().error;

  const auto recorded = server.requests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].method, "POST");
  EXPECT_EQ(recorded[0].path, "/v2/directions/foot-walking");
  EXPECT_EQ(recorded[0].query, "") << "the key never travels in the address";
  EXPECT_EQ(recorded[0].header("Authorization"), "test-key-123") << "no scheme word before the key";
  EXPECT_EQ(recorded[0].header("Content-Type"), "application/json");
  int contentTypes = 0;
  // Looking up one header would not reveal a duplicate, so the names are counted without regard to
  // case.
  for (const auto& [name, value] : recorded[0].headers) contentTypes += (strcasecmp(name.c_str(), "content-type") == 0);
  EXPECT_EQ(contentTypes, 1);
  EXPECT_EQ(recorded[0].body, R"({"coordinates":[[7.4225,43.731],[-7.1,43.73351]]})");
}

TEST(OrsRequestTest, WithoutAKeyNothingCanBeSent) {
  // The placeholder and blank text both count as having no key, and then no request is built at
  // all.
  for (const char* key : {OrsApiKeyPlaceholder, "", "   "}) {
    SCOPED_TRACE(key);
    OrsSettings settings;
    settings.orsApiKey = key;
    EXPECT_FALSE(TieneOrsApiKey(settings));
    EXPECT_FALSE(BuildOrsRouteRequest(settings, {43.7, 7.4}, {43.8, 7.5}).has_value());
  }
}

TEST(OrsRequestTest, AddressesAndTimeLimit) {
  OrsSettings s;
  s.orsDefaultHost = "https://api.openrouteservice.org";
  s.orsBaseUrl = "https://proxy.example/ors/";
  EXPECT_EQ(OrsDirectionsUrl(s), "https://proxy.example/ors/v2/directions/foot-walking");
  // Only an address on the default host is moved to the proxy, keeping its path; the other host
  // below comes back unchanged. The slash ending the base address is not doubled.
  EXPECT_EQ(RewriteOrsHost("https://api.openrouteservice.org/v2/x", s), "https://proxy.example/ors/v2/x");
  EXPECT_EQ(RewriteOrsHost("https://other.example/v2/x", s), "https://other.example/v2/x");
  s.orsBaseUrl = "";
  // Once the base address no longer names the proxy, both functions stay on the default host.
  EXPECT_EQ(OrsDirectionsUrl(s), "https://api.openrouteservice.org/v2/directions/foot-walking");
  EXPECT_EQ(RewriteOrsHost("https://api.openrouteservice.org/v2/x", s), "https://api.openrouteservice.org/v2/x");
  s.requestTimeoutSeconds = 3;
  // The limit has a floor of 5 seconds: 3 is raised to 5, while 8 passes through.
  EXPECT_EQ(OrsTimeLimitSeconds(s), 5);
  s.requestTimeoutSeconds = 8;
  EXPECT_EQ(OrsTimeLimitSeconds(s), 8);
}

TEST(OrsRequestTest, CargarOrsApiKeyFromEnvironmentThenDataFile) {
  const char* before = std::getenv(OrsApiKeyEnvVar);
  // The value is copied because later changes to the variable may invalidate the pointer from
  // getenv. The pointer itself is used afterwards only to tell whether the variable was set.
  const std::string saved = before != nullptr ? before : "";
  ::unsetenv(OrsApiKeyEnvVar);
  {
    test::TestWorld world;
    EXPECT_EQ(CargarOrsApiKey(), OrsApiKeyPlaceholder);
    test::WriteFile(world.dataPath() + "/" + OrsApiKeyFileName, "  file-key \nsecond line\n");
    // Only the first line of the file counts, with the spaces around it removed.
    EXPECT_EQ(CargarOrsApiKey(), "file-key");
    ::setenv(OrsApiKeyEnvVar, "env-key", 1);
    EXPECT_EQ(CargarOrsApiKey(), "env-key");
    ::setenv(OrsApiKeyEnvVar, " ", 1);
    EXPECT_EQ(CargarOrsApiKey(), "file-key") << "a blank variable does not hide the file";
  }
  // The environment belongs to the whole process, so later tests would see a leftover key. A
  // variable that was unset before is unset again rather than set to nothing.
  if (before != nullptr)
    ::setenv(OrsApiKeyEnvVar, saved.c_str(), 1);
  else
    ::unsetenv(OrsApiKeyEnvVar);
}

}  // namespace
}  // namespace kemu
