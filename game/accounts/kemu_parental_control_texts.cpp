// The parts of parental control that are pure text: the PIN format and the
// lock-out message. Kept apart from the state so the backend client's answer
// mapping (which words the lock-out too) needs nothing but the string table.
#include <algorithm>

#include "game/accounts/kemu_parental_control.h"
#include "game/core/texto_con_respaldo.h"

namespace kemu {

bool KemuParentalControl::PinValido(std::string_view pin) {
  // Byte by byte: every non-ASCII digit ("١", "１") is more than one byte
  // and none of them is in '0'..'9'.
  return pin.size() == 4 && std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string KemuParentalControl::TextoBloqueo(std::int32_t segundos) {
  const std::int64_t s = std::max<std::int64_t>(1, segundos);
  if (s < 60)
    return TextoConNumero(T("parental.err_pin_bloqueado_seg", "Demasiados intentos. Intenta de nuevo en {0} segundos."),
                          s);
  const std::int64_t minutos = (s + 59) / 60;
  return TextoConNumero(T("parental.err_pin_bloqueado", "Demasiados intentos. Intenta de nuevo en {0} min."), minutos);
}

std::string KemuParentalControl::T(std::string_view key, std::string_view respaldo) {
  return TextoConRespaldo(key, respaldo);
}

}  // namespace kemu
