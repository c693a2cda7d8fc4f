/*
 * Checks, without opening a connection, which requests CheckHttpRequest turns down and what
 * RedactedTarget leaves of an address. CheckHttpRequest answers with a text: empty means the
 * request may be sent, otherwise it explains the refusal. The refusal cases each spoil a request
 * that is acceptable at first and look for a telling word in that text, so rewording an
 * explanation is fine as long as the word stays.
 */
#include "engine/net/http_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace engine {
namespace {

struct RefusalCase {
  const char* name;
  std::function<void(HttpRequest&)> spoil;
  const char* named;  // what the explanation must mention
};

TEST(HttpRequestTest, RefusesWhatMustNotBeSentAndSaysWhy) {
  const RefusalCase cases[] = {
      {"ftp scheme", [](HttpRequest& r) { r.url = "ftp://127.0.0.1/file"; }, "\"ftp\""},
      {"file scheme", [](HttpRequest& r) { r.url = "file:///etc/passwd"; }, "\"file\""},
      {"gopher scheme", [](HttpRequest& r) { r.url = "gopher://example.com/"; }, "\"gopher\""},
      {"empty address", [](HttpRequest& r) { r.url = ""; }, "empty"},
      {"no scheme", [](HttpRequest& r) { r.url = "example.com/path"; }, "absolute URL"},
      {"space in address", [](HttpRequest& r) { r.url = "http://example.com/a b"; }, "URL"},
      {"lower-case method", [](HttpRequest& r) { r.method = "get"; }, "\"get\""},
      {"method with space", [](HttpRequest& r) { r.method = "GET /x HTTP/1.1\r\nX:"; }, "method"},
      {"header name with space",
       [](HttpRequest& r) {
         r.headers = {{"X Bad", "1"}};
       },
       "\"X Bad\""},
      {"header value with line break",
       [](HttpRequest& r) {
         r.headers = {{"X-Note", "a\r\nInjected: yes"}};
       },
       "\"X-Note\""},
      {"header value with NUL",
       [](HttpRequest& r) {
         // The explicit length 3 keeps the NUL and the "b"; built from the bare literal, the
         // string would end after "a" and be an ordinary value.
         r.headers = {{"X-Note", std::string("a\0b", 3)}};
       },
       "\"X-Note\""},
      {"user agent with line break", [](HttpRequest& r) { r.userAgent = "Kemu\nX: 1"; }, "user agent"},
      {"zero timeout", [](HttpRequest& r) { r.timeoutSec = 0; }, "timeoutSec"},
      {"NaN timeout", [](HttpRequest& r) { r.timeoutSec = std::nan(""); }, "timeoutSec"},
      {"negative connect timeout", [](HttpRequest& r) { r.connectTimeoutSec = -1; }, "connectTimeoutSec"},
      {"HEAD with body", [](HttpRequest& r) { r.method = "HEAD", r.body = "x"; }, "HEAD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request;
    // This address has to pass by itself, or a case could be refused for a reason other than the
    // one it spoils.
    request.url = "http://127.0.0.1:8080/api";
    c.spoil(request);
    const std::string problem = CheckHttpRequest(request);
    // An empty text fails here as well, since no expected word is empty; a request accepted by
    // mistake is therefore caught too.
    EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
  }
}

TEST(HttpRequestTest, AcceptsOrdinaryRequests) {
  HttpRequest post;
  post.method = "POST";
  post.url = "https://api.example.com/v2/directions/foot-walking";
  post.headers = {{"Authorization", "key"}, {"Content-Type", "application/json"}, {"X-Empty", ""}};
  // Seven characters of JSON, a NUL, CR and LF make the 10 bytes: what is refused in a header
  // value is allowed in a body.
  post.body = std::string("{\"a\":1}\0\r\n", 10);
  HttpRequest ipv6;
  ipv6.url = "http://[::1]:8080/x?y=1";
  HttpRequest head;
  head.method = "HEAD";
  head.url = "http://example.com";
  for (const HttpRequest* request : {&post, &ipv6, &head}) {
    SCOPED_TRACE(request->url);
    EXPECT_EQ(CheckHttpRequest(*request), "");
  }
}

TEST(HttpRequestTest, RedactedTargetKeepsCredentialsAndQueriesOut) {
  // User info, query and fragment go, port and path stay. The scheme is lowered while the host
  // keeps its case, and a missing path becomes "/". Text that is no address gives a fixed phrase,
  // so nothing of it is repeated.
  const std::pair<const char*, const char*> cases[] = {
      {"https://user:pw@example.com:8443/a/b?key=SECRET#frag", "https://example.com:8443/a/b"},
      {"http://127.0.0.1/", "http://127.0.0.1/"},
      {"HTTP://Example.com", "http://Example.com/"},
      {"not an address", "(invalid address)"},
  };
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(RedactedTarget(url), expected);
  }
}

}  // namespace
}  // namespace engine
