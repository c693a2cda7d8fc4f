/*
 * Walks text one UTF-8 character at a time. Utf8CharLength is the single judge of what is well
 * formed, and the other functions differ in what they do when it answers 0: the validity test
 * stops, the repair writes a replacement character, the excerpt writes an escape. Where a loop
 * goes on after a bad byte it drops just that byte, so every round shortens the text and reading
 * picks up again at the next good character.
 */
#include "engine/base/text_excerpt.h"

#include <cstdio>

namespace engine {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

void AppendEscape(std::string& out, const char* format, unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  out += text;
}

}  // namespace

// The lead byte gives the length and narrows the range of the second byte; later bytes need only
// be continuations. The bytes E2 82 AC give 3, while E0 9F BF gives 0, because after E0 the second
// byte must be at least A0.
std::size_t Utf8CharLength(std::string_view text) {
  if (text.empty()) return 0;
  const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // The size is tested first, so a character cut off at the end of the text is refused before its
  // missing bytes are read.
  if (text.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!IsContinuation(at(i))) return 0;
  return length;
}

std::string ToValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = Utf8CharLength(text);
    if (length == 0) {
      // U+FFFD in UTF-8. One is written per bad byte, so E2 82 followed by "A" gives two of them
      // and then "A"; the result can grow to three times the input.
      out += "\xEF\xBF\xBD";
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = Utf8CharLength(text);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}

std::string TextExcerpt(std::string_view text, std::size_t maxChars) {
  std::string out;
  for (std::size_t chars = 0; !text.empty(); ++chars) {
    // Tested only while text is left, so a text of exactly maxChars characters gets no dots. The
    // dots come on top of maxChars.
    if (chars == maxChars) return out + "...";
    const auto c = static_cast<unsigned char>(text[0]);
    const std::size_t n = Utf8CharLength(text);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (n == 0 || c < 0x20 || c == 0x7F) {
      // n is 0 for a stray byte, which is shown alone: FF becomes \xff.
      AppendEscape(out, "\\x%02x", c);
    } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0) {
      AppendEscape(out, "\\u%04x", static_cast<unsigned char>(text[1]));  // C1 control
    } else {
      out.append(text.substr(0, n));
    }
    text.remove_prefix(n == 0 ? 1 : n);
  }
  return out;
}

std::string QuotedExcerpt(std::string_view text, std::size_t maxChars) {
  return "'" + TextExcerpt(text, maxChars) + "'";
}

std::string QuotedName(std::string_view name) { return QuotedExcerpt(name, kNameExcerptChars); }

}  // namespace engine
