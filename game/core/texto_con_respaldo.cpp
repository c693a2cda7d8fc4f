/*
 * Looks up and fills in texts with a fallback at each step: a failed format discards its partial
 * output and returns the input.
 */
#include "game/core/texto_con_respaldo.h"

#include <vector>

#include "game/core/ui_strings.h"

namespace kemu {

std::string TextoConRespaldo(std::string_view key, std::string_view respaldo) {
  return UIStrings::HasKey(key) ? UIStrings::Get(key) : std::string(respaldo);
}

std::string TextoConNumero(std::string_view texto, std::int64_t valor) {
  std::string out;
  return UIStrings::TryFormat(texto, {std::to_string(valor)}, out) ? out : std::string(texto);
}

}  // namespace kemu
