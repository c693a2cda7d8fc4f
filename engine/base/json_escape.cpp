/*
 * Escapes text for JSON in one pass over its bytes, adding no surrounding quotes; empty input
 * gives an empty string.
 */
#include "engine/base/json_escape.h"

namespace engine {

std::string JsonEscaped(std::string_view s, bool escapeSlash) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char ch : s) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the control test
    // below, so that test uses the unsigned value.
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '/':
        out += escapeSlash ? "\\/" : "/";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0x0f];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

}  // namespace engine
