/*
 * Changes the case of UTF-8 text one code point at a time: the two public functions differ only in
 * the mapping they pass to the shared decode, map and encode loop.
 */
#include "game/routes/invariant_lower_case.h"

#include <utf8proc.h>

namespace kemu {
namespace {

std::string MapCodePoints(std::string_view utf8, utf8proc_int32_t (*map)(utf8proc_int32_t)) {
  std::string out;
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  std::size_t at = 0;
  while (at < utf8.size()) {
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t used =
        utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(utf8.size() - at), &cp);
    // An undecodable byte is copied alone and decoding resumes at the next one, so the loop still
    // advances.
    if (used <= 0) {
      out.push_back(utf8[at++]);
      continue;
    }
    // Four bytes hold any UTF-8 code point; the mapped one may differ in length from its source,
    // so n and used are kept apart.
    utf8proc_uint8_t encoded[4];
    const utf8proc_ssize_t n = utf8proc_encode_char(map(cp), encoded);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n));
    at += static_cast<std::size_t>(used);
  }
  return out;
}

}  // namespace

std::string ToLowerInvariant(std::string_view utf8) { return MapCodePoints(utf8, utf8proc_tolower); }

std::string ToUpperInvariant(std::string_view utf8) {
  return MapCodePoints(utf8, [](utf8proc_int32_t cp) {
    // utf8proc gives "ß" the capital "ẞ", which Unicode's simple mapping (and
    // so every invariant upper case) leaves out.
    constexpr utf8proc_int32_t kSharpS = 0xDF;
    return cp == kSharpS ? cp : utf8proc_toupper(cp);
  });
}

}  // namespace kemu
