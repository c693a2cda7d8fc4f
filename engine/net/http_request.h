#pragma once
// One HTTP exchange as the caller describes it, and the checks a request must
// pass before anything goes on the wire.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";                                  // upper-case HTTP token; default "GET"
  std::string url{};                                           // absolute http:// or https:// address; no default
  HttpHeaders headers{};                                       // sent as given, in order; default none
  std::string body{};                                          // sent byte for byte (any bytes); default empty
  double timeoutSec = 30;                                      // whole exchange, seconds, > 0; default 30
  double connectTimeoutSec = 10;                               // connection set-up, seconds, > 0; default 10
  bool followRedirects = false;                                // API calls never follow redirects; default false
  std::size_t maxResponseBytes = 8ul * 1024 * 1024;            // body cap, bytes; default 8 MiB
  std::string userAgent = "Kemu/0.1 (city-exploration game)";  // default as shown
  // PEM file of the certificate authorities trusted for this exchange in place
  // of the system's (a backend with its own certificate); peers and host names
  // are verified against it all the same. Default empty = the system's.
  std::string caFile{};
};

// Header names compare ignoring case.
bool HasHeader(const HttpHeaders& headers, std::string_view name);
// Value of the first header of that name; empty when absent.
std::string FindHeader(const HttpHeaders& headers, std::string_view name);

// Empty when the request may be sent; otherwise a sentence naming what is wrong
// (it never repeats header values or the query of the address).
std::string CheckHttpRequest(const HttpRequest& request);

// The address reduced to what may appear in logs and error texts: scheme, host,
// port and path. User name, password, query and fragment are left out, because
// keys and tokens travel there. Returns "(invalid address)" when unparsable.
std::string RedactedTarget(std::string_view url);

}  // namespace engine
