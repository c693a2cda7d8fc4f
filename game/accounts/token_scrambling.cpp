/*
 * XORs text with a repeating key and carries it as Base64; the same XOR undoes itself, so both
 * directions share XorWithKey.
 */
#include "game/accounts/token_scrambling.h"

#include "engine/base/base64.h"
#include "engine/base/text_excerpt.h"

namespace kemu {

namespace {

std::string XorWithKey(std::string_view bytes, std::string_view key) {
  std::string out(bytes);
  // An empty key would make the modulo below divide by zero.
  if (key.empty()) return out;
  // With a three-byte key, byte 4 meets key byte 1; 0x41 ^ 0x6B gives 0x2A, and 0x2A ^ 0x6B gives
  // 0x41 again.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

}  // namespace

std::string TokenScrambling::Ofuscar(std::string_view texto, std::string_view clave) {
  if (texto.empty()) return {};
  return engine::EncodeBase64(XorWithKey(texto, clave));
}

std::optional<std::string> TokenScrambling::Desofuscar(std::string_view base64, std::string_view clave) {
  const std::optional<std::string> bytes = engine::DecodeBase64(base64);
  if (!bytes) return std::nullopt;
  return engine::ToValidUtf8(XorWithKey(*bytes, clave));
}

}  // namespace kemu
