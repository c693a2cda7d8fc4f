#pragma once
// One request to a backend over real HTTP(S), with cpp-httplib's client, and
// its answer as plain values, for the backend model's tests.

#include <httplib.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace kemu::loopback {

struct BackendAnswer {
  int status = 0;  // 0 when nothing was answered (see error)
  std::string body{};
  std::string contentType{};
  httplib::Error error = httplib::Error::Success;

  // The body as JSON; discarded when it is not.
  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

// `path` is under "/api"; a non-empty `token` goes as a bearer token.
inline BackendAnswer SendToBackend(httplib::Client& client, std::string method, const std::string& path,
                                   std::string body = "", const std::string& token = "") {
  httplib::Request request;
  request.method = std::move(method);
  request.path = "/api" + path;
  if (!token.empty()) request.set_header("Authorization", "Bearer " + token);
  if (!body.empty()) request.set_header("Content-Type", "application/json");
  request.body = std::move(body);
  const httplib::Result result = client.send(request);
  if (!result) return {.error = result.error()};
  return {.status = result->status, .body = result->body, .contentType = result->get_header_value("Content-Type")};
}

}  // namespace kemu::loopback
