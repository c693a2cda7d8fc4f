/*
 * Walks a JSON value recursively and appends its text to one string. Write picks the form by type,
 * and WriteObject and WriteArray call it again for what they hold, one level deeper. Whether a
 * number is a coordinate is decided by the key of its field and passed down through arrays; each
 * field of a nested object decides anew. The recursion has no limit of its own, so callers have to
 * bound the nesting.
 */
#include "tools/authored_json.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kemu::buildings {
namespace {

using nlohmann::ordered_json;

bool IsPlain(const ordered_json& value) { return !value.is_object() && !value.is_array(); }

bool AllPlain(const ordered_json& array) {
  for (const ordered_json& item : array) {
    if (!IsPlain(item)) return false;
  }
  return true;
}

std::string PlainText(const ordered_json& value, bool coordinate, int decimals) {
  if (coordinate && value.is_number_float() && std::isfinite(value.get<double>())) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value.get<double>());
    return text;
  }
  // 15 rather than 15.0: the files are read as numbers, and authors write them so.
  if (value.is_number_float() && std::fabs(value.get<double>()) < 1e15 &&
      value.get<double>() == std::trunc(value.get<double>())) {
    // Below 1e15 a whole double converts to a 64-bit integer without loss.
    return ordered_json(static_cast<std::int64_t>(value.get<double>())).dump();
  }
  // Other numbers get their shortest exact form, and one that is not finite comes out as null.
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

void Write(const ordered_json& value, bool coordinate, const AuthoredJsonLayout& layout, int depth, std::string& out);

void WriteIndent(int depth, std::string& out) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

void WriteObject(const ordered_json& object, const AuthoredJsonLayout& layout, int depth, std::string& out) {
  if (object.empty()) {
    out += "{}";
    return;
  }
  out += "{\n";
  bool first = true;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    WriteIndent(depth + 1, out);
    // Keys go through PlainText as well, for their quotes and escapes.
    out += PlainText(ordered_json(it.key()), false, 0) + ": ";
    Write(it.value(), layout.coordinateKeys.contains(it.key()), layout, depth + 1, out);
  }
  out += "\n";
  WriteIndent(depth, out);
  out += "}";
}

void WriteArray(const ordered_json& array, bool coordinate, const AuthoredJsonLayout& layout, int depth,
                std::string& out) {
  // An empty array counts as plain and becomes []. A single object or array among the items puts
  // every item on its own line.
  const bool inline_ = AllPlain(array);
  out += "[";
  bool first = true;
  for (const ordered_json& item : array) {
    if (!first) out += inline_ ? ", " : ",";
    first = false;
    if (!inline_) {
      out += "\n";
      WriteIndent(depth + 1, out);
    }
    Write(item, coordinate, layout, depth + 1, out);
  }
  if (!inline_ && !array.empty()) {
    out += "\n";
    WriteIndent(depth, out);
  }
  out += "]";
}

void Write(const ordered_json& value, bool coordinate, const AuthoredJsonLayout& layout, int depth, std::string& out) {
  if (value.is_object()) {
    WriteObject(value, layout, depth, out);
  } else if (value.is_array()) {
    WriteArray(value, coordinate, layout, depth, out);
  } else {
    out += PlainText(value, coordinate, layout.coordinateDecimals);
  }
}

}  // namespace

std::string AuthoredJsonText(const ordered_json& value, const AuthoredJsonLayout& layout) {
  std::string out;
  Write(value, false, layout, 0, out);
  out += "\n";
  return out;
}

}  // namespace kemu::buildings
