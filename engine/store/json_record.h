#pragma once
// Plain records to and from JSON text, by member name.
//
// A record type lists its members once, for reading and writing alike:
//
//   struct EdificioDTO {
//     std::int32_t idEdificio = 0;
//     std::string nombre;
//     static void Fields(auto& self, auto&& field) {
//       field("idEdificio", self.idEdificio);
//       field("nombre", self.nombre);
//     }
//   };
//
// Reading is lenient the way the backend's answers need it: a member missing
// from the text keeps its zero value, a member the record does not know is
// ignored, a member of the wrong type (or out of range, for integers) counts as
// missing, and a text that is only `null` is no record at all but no failure
// either. Only text that is not JSON, or JSON that is neither an object nor
// null, is a parse failure. Members may be bools, 32-bit and 64-bit integers,
// floats, doubles, strings, nested records, std::vector of any of those, and
// std::optional of any of those (absent, or of the wrong type, stays empty).
//
// Writing emits the members in their listed order, without spaces; an empty
// optional is written as null.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

template <typename T>
struct JsonRecordParse {
  std::optional<T> record;  // empty for a `null` text and on failure
  std::string error;        // empty unless the text could not be read as a record

  bool ok() const { return error.empty(); }
};

namespace json_record_detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

template <typename T>
concept Record = requires(T& r) {
  T::Fields(r, [](const char*, auto&) {});
};

template <typename T>
bool ReadValue(const nlohmann::json& j, T& out);

template <Record T>
void ReadMembers(const nlohmann::json& object, T& record) {
  T::Fields(record, [&object](const char* name, auto& member) {
    const auto it = object.find(name);
    if (it == object.end()) return;
    std::remove_reference_t<decltype(member)> value{};
    if (ReadValue(*it, value)) member = std::move(value);
  });
}

template <typename T>
bool ReadValue(const nlohmann::json& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_unsigned()) {
      const auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
      out = static_cast<T>(v);
    } else if (j.is_number_integer()) {
      const auto v = j.get<std::int64_t>();
      if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        return false;
      out = static_cast<T>(v);
    } else {
      return false;
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return false;
    out = j.get<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
  } else if constexpr (IsOptional<T>::value) {
    typename T::value_type value{};
    if (!ReadValue(j, value)) return false;
    out = std::move(value);
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return false;
    out.clear();
    for (const auto& element : j) {
      typename T::value_type value{};
      if (ReadValue(element, value)) out.push_back(std::move(value));
    }
  } else {
    static_assert(Record<T>, "a JSON record member must be a value, a record, an optional record or a vector");
    if (!j.is_object()) return false;
    ReadMembers(j, out);
  }
  return true;
}

}  // namespace json_record_detail

// Reads `text` as a record of type T (see the rules above).
template <json_record_detail::Record T>
JsonRecordParse<T> ParseJsonRecord(std::string_view text) {
  JsonRecordParse<T> result;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    result.error = "not valid JSON";
    return result;
  }
  if (j.is_null()) return result;
  if (!j.is_object()) {
    result.error = std::string("expected an object, found ") + j.type_name();
    return result;
  }
  T record{};
  json_record_detail::ReadMembers(j, record);
  result.record = std::move(record);
  return result;
}

namespace json_record_detail {

template <typename T>
nlohmann::ordered_json ToOrdered(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) {
    return nlohmann::ordered_json(value);
  } else if constexpr (IsOptional<T>::value) {
    return value ? ToOrdered(*value) : nlohmann::ordered_json(nullptr);
  } else if constexpr (IsVector<T>::value) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& element : value) array.push_back(ToOrdered(element));
    return array;
  } else {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    T::Fields(value, [&object](const char* name, const auto& member) { object[name] = ToOrdered(member); });
    return object;
  }
}

}  // namespace json_record_detail

// The record as compact JSON, members in their listed order. Strings are
// escaped as JSON requires (quotes, backslashes, every control character).
// Invalid UTF-8 in a string becomes U+FFFD, so the text is always valid.
template <json_record_detail::Record T>
std::string WriteJsonRecord(const T& record) {
  return json_record_detail::ToOrdered(record).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine
