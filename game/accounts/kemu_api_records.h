#pragma once
// The backend's records: the outcome enumerations callers branch on, the wire
// records read from (and, for the login, written to) JSON by member name, and
// the result records handed to each operation's callback.
//
// Wire records go through engine::ParseJsonRecord / WriteJsonRecord: a member
// missing from an answer keeps the zero value below; a nested record that is
// missing stays empty. Integers are 32-bit signed, as the backend sends them.
// A text the design calls "null" is the empty string here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kemu {

enum class LoginOutcome { PendienteDeConfirmacion = 0, Success = 1, CredencialesInvalidas = 2, DemasiadosIntentos = 3, ErrorConexion = 4 };
enum class ValidateTokenOutcome { Valid = 0, Invalid = 1, ConnectionError = 2, ServerError = 3 };
enum class RegistroOutcome {
  RequiereTutor = 0,
  EdadMinima = 1,
  PendienteDeConfirmacion = 2,
  Success = 3,
  CorreoYaRegistrado = 4,
  SolicitudInvalida = 5,
  DemasiadosIntentos = 6,
  ErrorConexion = 7,
};
enum class SimpleOutcome {
  Success = 0,
  RequierePin = 1,
  PinIncorrecto = 2,
  NoAutorizado = 3,
  DemasiadosIntentos = 4,
  ErrorServidor = 5,
  ErrorConexion = 6,
};
enum class PinOutcome { Verificado = 0, PinIncorrecto = 1, Bloqueado = 2, SinTutor = 3, SesionInvalida = 4, ErrorConexion = 5 };

// ---- Wire records ----

struct LoginRequest {
  std::string email;
  std::string password;
  static void Fields(auto& self, auto&& field) {
    field("email", self.email);
    field("password", self.password);
  }
};

struct JugadorDTO {
  std::int32_t idJugador = 0;
  std::string nombre;
  std::string email;
  std::int32_t puntaje = 0;
  static void Fields(auto& self, auto&& field) {
    field("idJugador", self.idJugador);
    field("nombre", self.nombre);
    field("email", self.email);
    field("puntaje", self.puntaje);
  }
};

struct ControlParentalDTO {
  bool tieneTutor = false;
  std::string nombreTutor;
  std::string emailTutor;
  bool pinRequerido = false;
  static void Fields(auto& self, auto&& field) {
    field("tieneTutor", self.tieneTutor);
    field("nombreTutor", self.nombreTutor);
    field("emailTutor", self.emailTutor);
    field("pinRequerido", self.pinRequerido);
  }
};

// The answer of login and registration.
struct LoginResponse {
  std::string token;
  std::int32_t expiraEnSegundos = 0;
  std::optional<ControlParentalDTO> controlParental;
  std::string emailTutor;
  std::optional<JugadorDTO> jugador;
  static void Fields(auto& self, auto&& field) {
    field("token", self.token);
    field("expiraEnSegundos", self.expiraEnSegundos);
    field("controlParental", self.controlParental);
    field("emailTutor", self.emailTutor);
    field("jugador", self.jugador);
  }
};

// The body of an error answer.
struct ErrorServidorDTO {
  std::string error;
  bool pendienteTutor = false;
  std::string emailTutor;
  bool requiereTutor = false;
  std::int32_t edadMinima = 0;
  std::int32_t edadMinimaAbsoluta = 0;
  bool requierePin = false;
  std::int32_t intentosRestantes = 0;
  std::int32_t reintentarEnSegundos = 0;
  static void Fields(auto& self, auto&& field) {
    field("error", self.error);
    field("pendienteTutor", self.pendienteTutor);
    field("emailTutor", self.emailTutor);
    field("requiereTutor", self.requiereTutor);
    field("edadMinima", self.edadMinima);
    field("edadMinimaAbsoluta", self.edadMinimaAbsoluta);
    field("requierePin", self.requierePin);
    field("intentosRestantes", self.intentosRestantes);
    field("reintentarEnSegundos", self.reintentarEnSegundos);
  }
};

struct PinRespuestaDTO {
  bool verificado = false;
  std::int32_t intentosRestantes = 0;
  std::int32_t reintentarEnSegundos = 0;
  static void Fields(auto& self, auto&& field) {
    field("verificado", self.verificado);
    field("intentosRestantes", self.intentosRestantes);
    field("reintentarEnSegundos", self.reintentarEnSegundos);
  }
};

struct ActualizarPerfilResponse {
  bool nombreActualizado = false;
  bool correoPendienteDeConfirmar = false;
  std::string mensaje;
  static void Fields(auto& self, auto&& field) {
    field("nombreActualizado", self.nombreActualizado);
    field("correoPendienteDeConfirmar", self.correoPendienteDeConfirmar);
    field("mensaje", self.mensaje);
  }
};

struct EdificioDTO {
  std::int32_t idEdificio = 0;
  std::string nombre;
  static void Fields(auto& self, auto&& field) {
    field("idEdificio", self.idEdificio);
    field("nombre", self.nombre);
  }
};

struct EdificioListaWrapper {
  std::optional<std::vector<EdificioDTO>> items;
  static void Fields(auto& self, auto&& field) { field("items", self.items); }
};

struct ProgresoMinijuegoResponse {
  std::int32_t puntajeAcumulado = 0;
  static void Fields(auto& self, auto&& field) { field("puntajeAcumulado", self.puntajeAcumulado); }
};

struct ControlParentalEnvoltorio {
  std::optional<ControlParentalDTO> controlParental;
  static void Fields(auto& self, auto&& field) { field("controlParental", self.controlParental); }
};

// ---- Result records ----
// `mensajeError` is ready to show (localized where a UI string key exists);
// empty on success.

struct LoginResult {
  LoginOutcome outcome = LoginOutcome::ErrorConexion;
  std::string emailTutor;
  std::optional<LoginResponse> data;
  std::string mensajeError;
};

struct RegistroResult {
  RegistroOutcome outcome = RegistroOutcome::ErrorConexion;
  std::string emailTutor;
  std::int32_t edadMinima = 0;
  std::int32_t edadMinimaAbsoluta = 0;
  std::optional<LoginResponse> data;
  std::string mensajeError;
};

struct SimpleResult {
  std::int32_t intentosRestantes = 0;
  std::int32_t reintentarEnSegundos = 0;
  SimpleOutcome outcome = SimpleOutcome::ErrorConexion;
  std::string mensajeError;
  // The HTTP status of the answer; 0 when nothing was answered (no request,
  // or a transfer failure). Callers that must tell a permanent refusal from a
  // passing fault read it.
  int status = 0;
  bool Ok() const { return outcome == SimpleOutcome::Success; }
};

struct PinResult {
  PinOutcome outcome = PinOutcome::ErrorConexion;
  std::int32_t intentosRestantes = 0;
  std::int32_t reintentarEnSegundos = 0;
  std::string mensajeError;
};

struct ActualizarPerfilResult {
  std::int32_t intentosRestantes = 0;
  std::int32_t reintentarEnSegundos = 0;
  SimpleOutcome outcome = SimpleOutcome::ErrorConexion;
  std::string mensajeError;
  bool nombreActualizado = false;
  bool correoPendienteDeConfirmar = false;
  std::string mensaje;
};

struct EdificiosResult {
  SimpleOutcome outcome = SimpleOutcome::ErrorConexion;
  std::string mensajeError;
  std::optional<std::vector<EdificioDTO>> edificios;  // empty on failure
  bool Ok() const { return outcome == SimpleOutcome::Success; }
};

struct PuntajeResult {
  SimpleOutcome outcome = SimpleOutcome::ErrorConexion;
  std::string mensajeError;
  std::int32_t puntajeAcumulado = 0;
  bool Ok() const { return outcome == SimpleOutcome::Success; }
};

struct ParentalResult {
  SimpleOutcome outcome = SimpleOutcome::ErrorConexion;
  std::string mensajeError;
  std::string mensaje;  // never filled
  std::optional<ControlParentalDTO> controlParental;
  std::int32_t intentosRestantes = 0;
  std::int32_t reintentarEnSegundos = 0;
  bool sinTutor = false;
  bool Ok() const { return outcome == SimpleOutcome::Success; }
};

}  // namespace kemu
