/*
 * Holds the signed-in player's guardian state and the last verified PIN in one process-wide
 * record, reached through S(). The guardian getters first call CargarCache, which fills the state
 * from the preference store on first use. Establecer changes memory and store together, and both
 * Refrescar and Limpiar go through it. The PIN sits beside the state with its own player id and
 * deadline, and is dropped whenever the guardian goes.
 */
#include "game/accounts/kemu_parental_control.h"

#include <utility>

#include "engine/scene/time.h"
#include "engine/store/json_record.h"
#include "engine/store/preference_store.h"
#include "game/accounts/kemu_api_client.h"
#include "game/accounts/kemu_session_store.h"

namespace kemu {
namespace {

struct Estado {
  std::optional<ControlParentalDTO> _estado;
  bool _estadoCargado = false;
  std::string _pin;  // memory only: never stored, never logged
  std::int32_t _pinValidoParaJugador = 0;
  double _pinValidoHasta = -1;  // real seconds since start-up; -1: none
};

Estado& S() {
  static Estado estado;
  return estado;
}

}  // namespace

void KemuParentalControl::CargarCache() {
  Estado& s = S();
  if (s._estadoCargado) return;
  // Set before the lookups, so that another player's state or an empty text also counts as loaded;
  // the getters then answer "no guardian" without reading the store again until Reset.
  s._estadoCargado = true;
  s._estado.reset();
  // A shared phone: the state cached for the last player is not this one's.
  if (engine::Prefs::GetInt(KeyEstadoJugador, 0) != KemuSessionStore::IdJugador()) return;
  const std::string texto = engine::Prefs::GetString(KeyEstado);
  if (texto.empty()) return;
  s._estado = engine::ParseJsonRecord<ControlParentalDTO>(texto).record;
}

bool KemuParentalControl::TieneTutor() {
  CargarCache();
  return S()._estado && S()._estado->tieneTutor;
}

std::string KemuParentalControl::TutorNombre() {
  CargarCache();
  return S()._estado ? S()._estado->nombreTutor : std::string();
}

std::string KemuParentalControl::TutorEmail() {
  CargarCache();
  return S()._estado ? S()._estado->emailTutor : std::string();
}

void KemuParentalControl::Establecer(const std::optional<ControlParentalDTO>& dto, std::int32_t idJugador) {
  Estado& s = S();
  s._estado = dto;
  s._estadoCargado = true;
  // Both keys go together, because a state without its owner's id could not be matched to a player
  // by CargarCache.
  if (!dto) {
    engine::Prefs::DeleteKey(KeyEstado);
    engine::Prefs::DeleteKey(KeyEstadoJugador);
    engine::Prefs::Save();
    OlvidarPin();
    return;
  }
  engine::Prefs::SetString(KeyEstado, engine::WriteJsonRecord(*dto));
  engine::Prefs::SetInt(KeyEstadoJugador, idJugador);
  engine::Prefs::Save();
  if (!dto->tieneTutor) OlvidarPin();
}

void KemuParentalControl::Limpiar() { Establecer(std::nullopt, 0); }

engine::Routine KemuParentalControl::Refrescar(std::function<void(bool)> alTerminar) {
  const std::optional<std::string> token = KemuSessionStore::TryGetValidToken();
  bool exito = false;
  if (token) {
    // Lives in the coroutine frame, so the callback's reference stays valid across the wait. If no
    // answer is ever delivered it stays empty, which counts as failure and leaves the cached state
    // as it was.
    std::optional<ParentalResult> resultado;
    co_await KemuApiClient::EstadoTutor(*token, [&resultado](const ParentalResult& r) { resultado = r; });
    exito = resultado && resultado->Ok();
    // A 404 for a player without guardian arrives as success with an empty
    // record: it is stored, and the PIN forgotten.
    if (exito) Establecer(resultado->controlParental, KemuSessionStore::IdJugador());
  }
  if (alTerminar) alTerminar(exito);
}

bool KemuParentalControl::PinVigente() {
  const Estado& s = S();
  // The player id is compared on every query, so a PIN verified by one player is not usable after
  // another signs in. Verified at second 100, it holds until just before second 400.
  return !s._pin.empty() && s._pinValidoParaJugador == KemuSessionStore::IdJugador() &&
         engine::Time::realtimeSinceStartup() < s._pinValidoHasta;
}

std::string KemuParentalControl::PinActual() { return PinVigente() ? S()._pin : std::string(); }

void KemuParentalControl::MarcarPinVerificado(std::string pin) {
  Estado& s = S();
  s._pin = std::move(pin);
  s._pinValidoParaJugador = KemuSessionStore::IdJugador();
  s._pinValidoHasta = engine::Time::realtimeSinceStartup() + PinVigenciaSeg;
}

void KemuParentalControl::OlvidarPin() {
  Estado& s = S();
  s._pin.clear();
  s._pinValidoHasta = -1;
  s._pinValidoParaJugador = 0;
}

// Memory only: the stored keys stay, and with the loaded flag back to false the next getter reads
// them again.
void KemuParentalControl::Reset() { S() = Estado{}; }

}  // namespace kemu
