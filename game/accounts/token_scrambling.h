#pragma once
// The scrambled form of the session token at rest (not encryption: it only
// keeps the token from lying readable in the preferences). Each byte of the
// token's UTF-8 is XORed with the key's byte at the same place modulo the key
// length (an empty key leaves the bytes as they are), and the result written
// as standard Base64 with padding.
//
// Reading back takes only canonical padded Base64, and what it unscrambles to
// comes back as UTF-8 with every ill-formed sequence replaced by U+FFFD: the
// text was on disk, where anything may have changed it. Pure functions.

#include <optional>
#include <string>
#include <string_view>

namespace kemu {

struct TokenScrambling {
  // Empty text gives empty text.
  static std::string Ofuscar(std::string_view texto, std::string_view clave);
  // nullopt for text that is not standard padded Base64.
  static std::optional<std::string> Desofuscar(std::string_view base64, std::string_view clave);
};

}  // namespace kemu
