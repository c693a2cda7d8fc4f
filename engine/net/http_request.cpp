/*
 * Validates a request before it is sent and shortens addresses for messages, with libcurl's URL
 * parser behind both jobs. The checks report through text: an empty string means passed, and
 * CheckHttpRequest returns the first problem it meets, going from method and address through
 * headers to the remaining fields.
 */
#include "engine/net/http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace engine {
namespace {

// The other fields are filled only when problem is empty, so callers test it first.
struct UrlParts {
  std::string problem;  // empty when the address parsed
  std::string scheme, host, port, path;
};

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// curl allocates the text, so it is copied and then released with curl_free. A part the address
// lacks comes back as an empty string.
std::string Part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
  std::string value(text);
  curl_free(text);
  return value;
}

UrlParts SplitUrl(std::string_view address) {
  UrlParts parts;
  if (address.empty()) {
    parts.problem = "the address is empty";
    return parts;
  }
  std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  // Unknown schemes must still parse, so the message can name the scheme.
  const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (code != CURLUE_OK) {
    parts.problem = std::string("the address is not a valid absolute URL (") + curl_url_strerror(code) + ")";
    return parts;
  }
  parts.scheme = Part(url.get(), CURLUPART_SCHEME);
  parts.host = Part(url.get(), CURLUPART_HOST);
  // No default-port flag is passed, so an http address without a written port yields an empty
  // string here, not 80.
  parts.port = Part(url.get(), CURLUPART_PORT);
  parts.path = Part(url.get(), CURLUPART_PATH);
  return parts;
}

bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsTokenChar(c)) return false;
  return true;
}

bool IsMethod(std::string_view method) {
  // Lower case is refused rather than converted: "GET" passes, "get" does not.
  if (method.empty() || method.size() > 32) return false;
  for (char c : method)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

// A line break would let a value start a header (or a body) of its own.
bool IsSafeHeaderValue(std::string_view value) {
  // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
  // would end before it and NULs would pass.
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Infinity is greater than zero, so the finite test is what refuses it.
bool IsPositiveSeconds(double seconds) { return std::isfinite(seconds) && seconds > 0; }

std::string CheckAddress(std::string_view url) {
  const UrlParts parts = SplitUrl(url);
  if (!parts.problem.empty()) return parts.problem;
  if (parts.scheme != "http" && parts.scheme != "https")
    return "the scheme \"" + parts.scheme + "\" is not allowed; use http or https";
  if (parts.host.empty()) return "the address has no host";
  return {};
}

std::string CheckHeaders(const HttpHeaders& headers) {
  for (const auto& [name, value] : headers) {
    if (!IsToken(name)) return "the header name \"" + name + "\" is not a valid HTTP token";
    if (!IsSafeHeaderValue(value)) return "the value of header \"" + name + "\" holds a line break or NUL";
  }
  return {};
}

// Sizes are compared first because std::equal reads as many characters from b as a holds. The
// casts matter too: std::tolower is undefined for negative char values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool HasHeader(const HttpHeaders& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return EqualsIgnoringCase(header.first, name); });
}

// With duplicates the first one wins. An empty result can also mean a header present with an empty
// value; HasHeader tells the two apart.
std::string FindHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers)
    if (EqualsIgnoringCase(key, name)) return value;
  return {};
}

std::string CheckHttpRequest(const HttpRequest& request) {
  if (!IsMethod(request.method)) return "the method \"" + request.method + "\" is not an upper-case HTTP method name";
  if (std::string problem = CheckAddress(request.url); !problem.empty()) return problem;
  if (std::string problem = CheckHeaders(request.headers); !problem.empty()) return problem;
  if (!IsSafeHeaderValue(request.userAgent)) return "the user agent holds a line break or NUL";
  // A C string ends at its first NUL, so such a path would be cut short when handed on as one.
  if (request.caFile.find('\0') != std::string::npos) return "the CA file path holds a NUL";
  if (!IsPositiveSeconds(request.timeoutSec))
    return "timeoutSec must be a positive number of seconds (got " + std::to_string(request.timeoutSec) + ")";
  if (!IsPositiveSeconds(request.connectTimeoutSec))
    return "connectTimeoutSec must be a positive number of seconds (got " + std::to_string(request.connectTimeoutSec) +
           ")";
  if (request.method == "HEAD" && !request.body.empty()) return "a HEAD request cannot carry a body";
  return {};
}

std::string RedactedTarget(std::string_view url) {
  const UrlParts parts = SplitUrl(url);
  if (!parts.problem.empty() || parts.host.empty()) return "(invalid address)";
  std::string target = parts.scheme + "://" + parts.host;
  if (!parts.port.empty()) target += ":" + parts.port;
  // The result is assembled from chosen parts instead of cutting pieces out of the input, so user
  // information, query and fragment never enter it. Host h, port 8443, path /a and query k=1 end
  // up as h:8443/a after the scheme.
  return target + parts.path;
}

}  // namespace engine
