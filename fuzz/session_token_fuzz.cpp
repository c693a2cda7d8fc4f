// The scrambled session token is read back from the preference file at every
// start, where disks and people may have changed it. The first input byte
// picks how much of the rest is the device key; the remainder is the stored
// text. Reading it never fails other than by saying "no token", always gives
// well-formed UTF-8, and what it gives scrambles back to the same stored text
// whenever the unscrambled bytes were well-formed already.

#include <algorithm>

#include "engine/base/base64.h"
#include "engine/base/text_excerpt.h"
#include "fuzz/fuzz_support.h"
#include "game/accounts/token_scrambling.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kemu::TokenScrambling;
  const std::string_view input = fuzzing::AsText(data, size);
  if (input.empty()) return 0;
  const std::size_t keyLength = std::min<std::size_t>(static_cast<unsigned char>(input[0]) % 40, input.size() - 1);
  const std::string_view clave = input.substr(1, keyLength);
  const std::string_view stored = input.substr(1 + keyLength);

  const std::optional<std::string> token = TokenScrambling::Desofuscar(stored, clave);
  if (token) {
    fuzzing::Require(engine::IsValidUtf8(*token), "an unscrambled token is well-formed UTF-8");
    const std::string again = TokenScrambling::Ofuscar(*token, clave);
    const std::optional<std::string> reread = TokenScrambling::Desofuscar(again, clave);
    fuzzing::Require(reread == token, "a token read back scrambles to text that reads the same");
    const std::optional<std::string> bytes = engine::DecodeBase64(stored);
    const bool untouched = bytes && bytes->size() == token->size() && token->find("\xEF\xBF\xBD") == std::string::npos;
    fuzzing::Require(!untouched || again == stored, "a well-formed token scrambles back to the very stored text");
  }

  // The other way round: any text scrambles to stored text that reads back.
  const std::string scrambled = TokenScrambling::Ofuscar(stored, clave);
  const std::optional<std::string> back = TokenScrambling::Desofuscar(scrambled, clave);
  fuzzing::Require(back.has_value(), "scrambled text always reads back");
  fuzzing::Require(*back == engine::ToValidUtf8(stored), "and gives the text, ill-formed bytes replaced");
  return 0;
}
