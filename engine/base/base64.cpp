/*
 * Converts bytes to Base64 text and back by way of a 24-bit number that holds either three bytes
 * or four 6-bit values. The encoder looks the values up in one of two alphabets. The decoder
 * reverses this through StandardValue and takes only standard, padded text, so URL-safe or
 * unpadded output of the encoder may be refused.
 */
#include "engine/base/base64.h"

#include <array>
#include <cstdint>

namespace engine {

namespace {

constexpr const char* kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr const char* kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int StandardValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string EncodeBase64(std::string_view s, Base64Alphabet alphabetKind, bool padded) {
  const char* alphabet = alphabetKind == Base64Alphabet::UrlSafe ? kUrlSafe : kStandard;
  std::string out;
  out.reserve((s.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < s.size(); i += 3) {
    // Without the unsigned char casts, bytes from 0x80 up could sign-extend over the bits of their
    // neighbours.
    const unsigned v = static_cast<unsigned char>(s[i]) << 16 | static_cast<unsigned char>(s[i + 1]) << 8 |
                       static_cast<unsigned char>(s[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(v >> shift) & 0x3f];
  }
  const std::size_t rest = s.size() - i;
  // One byte left over gives two characters, two bytes give three: the single byte M (0x4D)
  // becomes TQ==, or TQ when unpadded.
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(s[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(s[i + 1]) << 8;
    out += alphabet[(v >> 18) & 0x3f];
    out += alphabet[(v >> 12) & 0x3f];
    if (rest == 2) out += alphabet[(v >> 6) & 0x3f];
    if (padded) out.append(3 - rest, '=');
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t group = 0; group < text.size(); group += 4) {
    const bool last = group + 4 == text.size();
    std::array<int, 4> values{};
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[group + k];
      // An equals sign anywhere else falls through to StandardValue, whose -1 refuses the text.
      if (c == '=' && last && k >= 2) {
        ++padding;
        values[k] = 0;
        continue;
      }
      if (padding > 0) return std::nullopt;  // a character after padding
      values[k] = StandardValue(c);
      if (values[k] < 0) return std::nullopt;
    }
    const std::uint32_t v = static_cast<std::uint32_t>(values[0]) << 18 | static_cast<std::uint32_t>(values[1]) << 12 |
                            static_cast<std::uint32_t>(values[2]) << 6 | static_cast<std::uint32_t>(values[3]);
    // The bits that padding drops must be zero, so that no two texts decode to the same bytes:
    // TQ== passes, but TR== leaves 0x1000 in the low 16 bits and is refused.
    if ((padding == 1 && (v & 0xff) != 0) || (padding == 2 && (v & 0xffff) != 0)) return std::nullopt;
    out += static_cast<char>(v >> 16 & 0xff);
    if (padding < 2) out += static_cast<char>(v >> 8 & 0xff);
    if (padding < 1) out += static_cast<char>(v & 0xff);
  }
  return out;
}

}  // namespace engine
