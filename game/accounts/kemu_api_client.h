#pragma once
// The only client of the game's backend. Each operation builds one HTTPS
// request, sends it on the engine's HTTP client, reads the answer and hands a
// result record to its callback, once, on the main thread.
//
//   host.StartRoutine(KemuApiClient::Login(email, password, [](const LoginResult& r) { ... }));
//
// Every operation is a routine the caller starts on one of its own
// components. Its first step either delivers an immediate result (offline, or
// a request that cannot be valid) or sends the request; when the answer
// arrives, or the time-out fires, it builds the result and calls back. When
// the component goes first (or stops the routine), the routine ends without
// calling back and the transfer is aborted on the wire.
//
// The client never retries, never throws to its caller and never changes the
// stored session: what a refused token means is for the callers to decide.
// Tokens, passwords and PINs travel only in headers and bodies and are never
// logged. Main thread only; any number of operations may run at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/routine.h"
#include "game/accounts/kemu_api_records.h"

namespace kemu {

class KemuApiClient {
 public:
  template <typename R>
  using Callback = std::function<void(const R&)>;

  static engine::Routine Login(std::string email, std::string password, Callback<LoginResult> onComplete);
  static engine::Routine ValidateToken(std::string token, std::function<void(ValidateTokenOutcome)> onComplete);
  static engine::Routine Registro(std::string nombre, std::string email, std::string password,
                                  std::string fechaNacimientoIso, std::string genero,
                                  Callback<RegistroResult> onComplete);
  static engine::Routine Registro(std::string nombre, std::string email, std::string password,
                                  std::string fechaNacimientoIso, std::string genero, std::string tutorNombre,
                                  std::string tutorEmail, std::string tutorPin, Callback<RegistroResult> onComplete);
  static engine::Routine RecuperarPassword(std::string email, Callback<SimpleResult> onComplete);
  static engine::Routine EliminarMiCuenta(std::string token, std::string password, std::string pin,
                                          Callback<SimpleResult> onComplete);
  static engine::Routine VerificarPin(std::string token, std::string pin, Callback<PinResult> onComplete);
  static engine::Routine ActualizarMiPerfil(std::string token, std::string nombre, std::string email,
                                            std::string passwordActual, bool cambioNombre, bool cambioEmail,
                                            std::string pin, Callback<ActualizarPerfilResult> onComplete);
  static engine::Routine GuardarProgresoMinijuego(std::string token, std::int32_t idEdificio, std::int32_t puntaje,
                                                  bool completado, std::int32_t tiempoEmpleadoSegundos,
                                                  Callback<SimpleResult> onComplete);
  static engine::Routine ObtenerEdificios(std::string token, Callback<EdificiosResult> onComplete);
  static engine::Routine ObtenerPuntajeAcumulado(std::string token, Callback<PuntajeResult> onComplete);
  static engine::Routine EstadoTutor(std::string token, Callback<ParentalResult> onComplete);
  // `pinActual` empty is sent as ""; each of the other three is sent only
  // when given (an empty string is sent as an empty member).
  static engine::Routine ActualizarTutor(std::string token, std::string pinActual, std::optional<std::string> nombre,
                                         std::optional<std::string> emailTutor, std::optional<std::string> pinNuevo,
                                         Callback<ParentalResult> onComplete);
  static engine::Routine ReenviarTutor(std::string emailJugador, Callback<SimpleResult> onComplete);

  // The text with backslash, double quote and every character below U+0020
  // escaped (bytes that are not UTF-8 become U+FFFD), ready to stand between
  // double quotes in a JSON body.
  static std::string EscapeJson(std::string_view s);
  // The UI text of `key` when the string table has it, else `respaldo`.
  static std::string ParentalT(std::string_view key, std::string_view respaldo);
};

}  // namespace kemu
