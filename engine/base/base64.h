#pragma once
// Base64 text for bytes (RFC 4648), in the standard or the URL-safe alphabet.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Base64Alphabet { Standard, UrlSafe };

std::string EncodeBase64(std::string_view bytes, Base64Alphabet alphabet = Base64Alphabet::Standard,
                         bool padded = true);

// The bytes of standard, padded Base64 text; nullopt when the text is not
// that (a foreign character, a length that is not a multiple of four, padding
// anywhere but at the end, or bits left over in the last group).
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace engine
