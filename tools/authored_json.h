#pragma once
// JSON text laid out the way the team writes its resource files by hand: two
// blanks of indent, one field per line, arrays of plain values on one line
// ("position": [0, 0, 29.45]), UTF-8 kept as it is, and coordinates with a
// fixed number of decimals so that a file never loses precision to a short
// number form. Fields keep the order the value holds.

#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace kemu::buildings {

struct AuthoredJsonLayout {
  std::set<std::string, std::less<>> coordinateKeys;  // fields whose numbers get `coordinateDecimals`
  int coordinateDecimals = 7;
};

// The text of `value`, ending in a line break. Never throws: text that is not
// UTF-8 (which parsed JSON cannot hold) would be written with U+FFFD.
std::string AuthoredJsonText(const nlohmann::ordered_json& value, const AuthoredJsonLayout& layout);

}  // namespace kemu::buildings
