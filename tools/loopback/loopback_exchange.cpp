/*
 * Looks up request headers without regard to case and makes the fixed garbage body.
 */
#include "tools/loopback/loopback_exchange.h"

#include <algorithm>
#include <cctype>

namespace kemu::loopback {

std::string RecordedRequest::header(std::string_view name) const {
  const auto sameLetters = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  for (const auto& [key, value] : headers)
    if (std::ranges::equal(key, name, sameLetters)) return value;
  return {};
}

std::string GarbageBytes() {
  std::string bytes;
  // 151 is odd, so 256 steps run through each byte value once and the 512 bytes hold each twice;
  // they begin 7, 158, 53.
  for (int i = 0; i < 512; ++i) bytes.push_back(static_cast<char>((i * 151 + 7) % 256));
  return bytes;
}

}  // namespace kemu::loopback
