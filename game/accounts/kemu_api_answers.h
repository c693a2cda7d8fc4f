#pragma once
// How the backend client reads answers: each operation's (status, body)
// mapped to its result record, and the shared readers those mappings use.
// Pure functions of the answer (and the string table), so the fuzz target and
// the tests reach them without a request. Internal to the client.
//
// A transfer failure (no answer: refused, reset, timed out, cancelled,
// unreadable) reads as status 0. The message keys of the results resolve
// through Mensaje.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/http_response.h"
#include "game/accounts/kemu_api_records.h"

namespace kemu::api {

// What a request sent that must never reach a log line, even when the server
// quotes it back (a password, a PIN, a token).
using Secretos = std::vector<std::string_view>;

// The text of a message key: the table's, or the built-in Spanish one of the
// keys that have it, or "[key]".
std::string Mensaje(std::string_view key);
// The answer's status; 0 for a transfer failure.
int Codigo(const engine::HttpResponse& r);
// The client's error text: the transfer's failure, or "HTTP 404" for an
// answer outside 2xx (the reason phrase is the server's text and stays out
// of the log); empty for a success.
std::string TextoDeError(const engine::HttpResponse& r);
// The warning "[KemuApiClient] " + antes + code + " " + error, when the
// client's error text is not empty.
void AvisarCodigo(const engine::HttpResponse& r, std::string_view antes);
// The warning "[KemuApiClient] " + antes + a text the server wrote, with the
// request's secrets taken out and kept to one short line.
void AvisarDelServidor(std::string_view antes, std::string_view texto, const Secretos& secretos);
// The result of an operation that never sent (offline): ErrorConexion with
// the message of `key`. Every result record starts as ErrorConexion.
template <typename R>
R SinEnviar(std::string_view key) {
  R r;
  r.mensajeError = Mensaje(key);
  return r;
}

// Shared readers.
std::optional<ErrorServidorDTO> LeerError(std::string_view body);
std::optional<ControlParentalDTO> LeerControlParental(std::string_view body);
struct ClasificacionPin {
  SimpleOutcome outcome = SimpleOutcome::ErrorServidor;
  std::string mensaje;
  std::int32_t intentos = 0;
  std::int32_t segundos = 0;
};
// The PIN reading of a refused guarded action (401, 403 or 429 with an error
// body); none when it does not apply.
std::optional<ClasificacionPin> ClasificarErrorPin(int code, std::string_view body);
SimpleResult InterpretarRespuesta(const engine::HttpResponse& r, std::string_view mensajeGenerico);
ParentalResult ResultadoParental(const engine::HttpResponse& r, std::string_view genericoError,
                                 const Secretos& secretos = {});

// Per operation.
LoginResult RespuestaLogin(const engine::HttpResponse& r, const Secretos& secretos = {});
ValidateTokenOutcome RespuestaValidateToken(const engine::HttpResponse& r);
RegistroResult RespuestaRegistro(const engine::HttpResponse& r);
PinResult RespuestaVerificarPin(const engine::HttpResponse& r);
ActualizarPerfilResult RespuestaActualizarPerfil(const engine::HttpResponse& r, bool cambioEmail);
SimpleResult RespuestaRecuperarPassword(const engine::HttpResponse& r);
SimpleResult RespuestaEliminarMiCuenta(const engine::HttpResponse& r);
SimpleResult RespuestaGuardarProgreso(const engine::HttpResponse& r);
EdificiosResult RespuestaEdificios(const engine::HttpResponse& r);
PuntajeResult RespuestaPuntaje(const engine::HttpResponse& r);
ParentalResult RespuestaEstadoTutor(const engine::HttpResponse& r, const Secretos& secretos = {});
ParentalResult RespuestaActualizarTutor(const engine::HttpResponse& r, const Secretos& secretos = {});
SimpleResult RespuestaReenviarTutor(const engine::HttpResponse& r);

}  // namespace kemu::api
