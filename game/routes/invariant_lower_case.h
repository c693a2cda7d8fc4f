#pragma once
// Case mapping that does not depend on the device's language: every character
// of a UTF-8 text mapped by Unicode's simple case mapping, so "ÉGLISE" and
// "église" give one key on every phone (a Turkish locale would otherwise turn
// "I" into a dotless "ı"), and a title reads the same in capitals everywhere.
// Bytes that are not valid UTF-8 stay as they are.

#include <string>
#include <string_view>

namespace kemu {

std::string ToLowerInvariant(std::string_view utf8);
// Unicode's simple mappings: "ß", which has no one-letter capital there,
// stays as it is.
std::string ToUpperInvariant(std::string_view utf8);

}  // namespace kemu
