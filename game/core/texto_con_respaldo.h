#pragma once
// Screens that carry a built-in Spanish text for a UI key: the table's text
// when the table has the key, else the built-in one, so a key not yet
// translated still reads well instead of showing "[key]".

#include <cstdint>
#include <string>
#include <string_view>

namespace kemu {

// The UI text of `key` when the string table has it, else `respaldo`.
std::string TextoConRespaldo(std::string_view key, std::string_view respaldo);

// `texto` with `valor` in place of "{0}"; the text unchanged when it is not a
// valid format (an authored text with a stray brace still shows).
std::string TextoConNumero(std::string_view texto, std::int64_t valor);

}  // namespace kemu
