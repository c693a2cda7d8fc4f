#pragma once
// The backend model's JSON on the wire: request bodies read strictly (one
// object; each member of the type the route expects, integers within 32
// bits), and JSON answers. A body that breaks the rules throws BadRequest,
// which the model answers with a 400 naming what is wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tools/loopback/loopback_exchange.h"

namespace kemu::loopback {

struct BadRequest {
  std::string message;
};

class JsonBody {
 public:
  // The body as one JSON object; anything else throws BadRequest.
  static JsonBody Parse(std::string_view text);

  // Required members throw BadRequest when missing, null or of another type;
  // optional ones give nothing when missing or null, and throw when of
  // another type.
  std::string Text(const char* name) const;
  std::optional<std::string> OptionalText(const char* name) const;
  std::int32_t Int(const char* name) const;
  bool Bool(const char* name) const;
  std::optional<JsonBody> OptionalObject(const char* name) const;

 private:
  explicit JsonBody(nlohmann::json value) : value_(std::move(value)) {}
  const nlohmann::json* Member(const char* name) const;  // null when missing or null
  const nlohmann::json& Required(const char* name) const;

  nlohmann::json value_;
};

// An answer carrying `body` as "application/json".
LoopbackReply JsonReply(int status, const nlohmann::json& body);
// An error answer: {"error": message} plus the members of `extra`.
LoopbackReply ErrorReply(int status, std::string_view message, nlohmann::json extra = nlohmann::json::object());

}  // namespace kemu::loopback
