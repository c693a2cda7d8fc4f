/*
 * Reads request bodies member by member and writes JSON answers. Parse accepts only an object, and
 * the typed readers go through Member and Required, so missing and null are treated alike
 * everywhere. Every refusal leaves through Refuse as a BadRequest, so a route handler needs no
 * error checks of its own while reading. Answers go the other way, with ErrorReply building on
 * JsonReply.
 */
#include "tools/loopback/backend_json.h"

#include <limits>

namespace kemu::loopback {
namespace {

[[noreturn]] void Refuse(std::string message) { throw BadRequest{std::move(message)}; }

std::string Quoted(const char* name) { return std::string("\"") + name + "\""; }

}  // namespace

JsonBody JsonBody::Parse(std::string_view text) {
  // The false turns parser exceptions off; broken text comes back as a discarded value, which the
  // next line turns into a BadRequest.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) Refuse("el cuerpo no es JSON");
  if (!value.is_object()) Refuse("el cuerpo no es un objeto JSON");
  return JsonBody(std::move(value));
}

const nlohmann::json* JsonBody::Member(const char* name) const {
  const auto found = value_.find(name);
  if (found == value_.end() || found->is_null()) return nullptr;
  return &*found;
}

const nlohmann::json& JsonBody::Required(const char* name) const {
  const nlohmann::json* member = Member(name);
  if (member == nullptr) Refuse("falta el miembro " + Quoted(name));
  return *member;
}

std::string JsonBody::Text(const char* name) const {
  const nlohmann::json& member = Required(name);
  if (!member.is_string()) Refuse("el miembro " + Quoted(name) + " no es un texto");
  return member.get<std::string>();
}

std::optional<std::string> JsonBody::OptionalText(const char* name) const {
  // Only a missing or null member gives none. One of another type goes on to Text, which throws.
  if (Member(name) == nullptr) return std::nullopt;
  return Text(name);
}

std::int32_t JsonBody::Int(const char* name) const {
  const nlohmann::json& member = Required(name);
  constexpr auto kLow = std::numeric_limits<std::int32_t>::min();
  constexpr auto kHigh = std::numeric_limits<std::int32_t>::max();
  bool fits = false;
  // Non-negative integers are parsed as unsigned, and is_number_integer is true for them too, so
  // this test must come first. Comparing as 64-bit unsigned keeps a huge value from wrapping to a
  // negative one: 2147483647 fits, 2147483648 does not. A number written as 12.0 is a float,
  // matches neither branch and is refused.
  if (member.is_number_unsigned()) {
    fits = member.get<std::uint64_t>() <= static_cast<std::uint64_t>(kHigh);
  } else if (member.is_number_integer()) {
    const auto value = member.get<std::int64_t>();
    fits = value >= kLow && value <= kHigh;
  }
  if (!fits) Refuse("el miembro " + Quoted(name) + " no es un entero de 32 bits");
  return static_cast<std::int32_t>(member.get<std::int64_t>());
}

bool JsonBody::Bool(const char* name) const {
  const nlohmann::json& member = Required(name);
  if (!member.is_boolean()) Refuse("el miembro " + Quoted(name) + " no es true ni false");
  return member.get<bool>();
}

std::optional<JsonBody> JsonBody::OptionalObject(const char* name) const {
  const nlohmann::json* member = Member(name);
  if (member == nullptr) return std::nullopt;
  if (!member->is_object()) Refuse("el miembro " + Quoted(name) + " no es un objeto");
  return JsonBody(*member);
}

LoopbackReply JsonReply(int status, const nlohmann::json& body) {
  // Texts seeded through the API may hold broken UTF-8; the answer stays JSON.
  return {.status = status,
          .body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
          .contentType = "application/json"};
}

LoopbackReply ErrorReply(int status, std::string_view message, nlohmann::json extra) {
  // Written last, so the message replaces any "error" member in extra. extra must be an object, as
  // its default is, for members to be added by name.
  extra["error"] = std::string(message);
  return JsonReply(status, extra);
}

}  // namespace kemu::loopback
