// The answers of the account operations (login, token check, registration,
// PIN check, profile update): each accepts its own success statuses and
// reads its own error bodies.
#include "engine/base/log.h"
#include "engine/store/json_record.h"
#include "game/accounts/kemu_api_answers.h"
#include "game/core/texto_con_respaldo.h"

namespace kemu::api {
namespace {

constexpr const char* kPrefijo = "[KemuApiClient] ";

// Builds a result from an outcome and a message key. An empty key leaves mensajeError as the
// record starts, for outcomes without a text or whose text the caller fills in afterwards.
template <typename R, typename Outcome>
R Con(Outcome outcome, std::string_view key) {
  R r;
  r.outcome = outcome;
  if (!key.empty()) r.mensajeError = Mensaje(key);
  return r;
}

// A record's "null" answer parses but holds nothing; the log line says so.
template <typename T>
std::string MotivoSinRegistro(const engine::JsonRecordParse<T>& p) {
  // Meant for a parse that left no record: ok() then means the body was a literal null, while a
  // failed parse has its own error text.
  return p.ok() ? "la respuesta no trae datos (null)" : p.error;
}

}  // namespace

// Sorts the answer by status, with the body deciding inside 200 and 403. A transfer failure
// arrives as 0 from Codigo and ends in the default branch.
LoginResult RespuestaLogin(const engine::HttpResponse& r, const Secretos& secretos) {
  using O = LoginOutcome;
  switch (Codigo(r)) {
    case 200: {
      auto p = engine::ParseJsonRecord<LoginResponse>(r.body);
      // A null body passes this test with no record, so it goes on as an answer without a token:
      // pending confirmation, with data left empty.
      if (!p.ok()) {
        engine::Log::Error(std::string(kPrefijo) + "Error parseando login: " + p.error);
        return Con<LoginResult>(O::ErrorConexion, "api.respuesta_inesperada");
      }
      // No token: the account waits for its guardian's confirmation.
      const bool conToken = p.record && !p.record->token.empty();
      LoginResult out = conToken ? Con<LoginResult>(O::Success, "")
                                 : Con<LoginResult>(O::PendienteDeConfirmacion, "api.pendiente_tutor");
      out.data = std::move(p.record);
      return out;
    }
    case 403: {
      // A 403 has two readings. An error body with pendienteTutor set means the account is
      // waiting, and the guardian's address goes along; without that mark it counts as wrong
      // credentials.
      const std::optional<ErrorServidorDTO> error = LeerError(r.body);
      if (error && error->pendienteTutor) {
        LoginResult out = Con<LoginResult>(O::PendienteDeConfirmacion, "api.pendiente_tutor");
        out.emailTutor = error->emailTutor;
        return out;
      }
      if (error && !error->error.empty()) AvisarDelServidor("login 403: ", error->error, secretos);
      return Con<LoginResult>(O::CredencialesInvalidas, "api.login_incorrecto");
    }
    case 401:
      return Con<LoginResult>(O::CredencialesInvalidas, "api.login_incorrecto");
    case 429:
      return Con<LoginResult>(O::DemasiadosIntentos, "api.demasiados_intentos");
    default:
      // Logs nothing for another 2xx such as 204, whose error text is empty, yet the result is
      // still ErrorConexion because no login record was read.
      AvisarCodigo(r, "");
      return Con<LoginResult>(O::ErrorConexion, "api.no_conecta");
  }
}

// Judges a token by the status alone. Only 401 and 403 reject it: a 429 or 500 says nothing about
// the token, so it becomes ServerError and the caller can tell a refusal from a backend in
// trouble.
ValidateTokenOutcome RespuestaValidateToken(const engine::HttpResponse& r) {
  if (!r.answered()) return ValidateTokenOutcome::ConnectionError;
  if (r.status == 200) return ValidateTokenOutcome::Valid;
  if (r.status == 401 || r.status == 403) return ValidateTokenOutcome::Invalid;
  engine::Log::Warning(std::string(kPrefijo) + "ValidateToken: el servidor respondio " + std::to_string(r.status) +
                       "; se conserva la sesion guardada.");
  return ValidateTokenOutcome::ServerError;
}

namespace {

// Reads a created account much as RespuestaLogin reads a 200: a token means Success, and no token,
// or a null body, means a registration awaiting confirmation.
RegistroResult RegistroCreado(const engine::HttpResponse& r) {
  using O = RegistroOutcome;
  auto p = engine::ParseJsonRecord<LoginResponse>(r.body);
  if (!p.ok()) {
    engine::Log::Error(std::string(kPrefijo) + "Error parseando registro: " + p.error);
    return Con<RegistroResult>(O::ErrorConexion, "api.respuesta_inesperada");
  }
  RegistroResult out;
  if (p.record && !p.record->token.empty()) {
    out = Con<RegistroResult>(O::Success, "");
  } else {
    out = Con<RegistroResult>(O::PendienteDeConfirmacion, "api.registro_pendiente");
    if (p.record) out.emailTutor = p.record->emailTutor;
  }
  out.data = std::move(p.record);
  return out;
}

// Looks for the most specific reason first. The body is read for 400 alone, so a 422 goes straight
// to the general message about the fields.
RegistroResult RegistroRechazado(int code, std::string_view body) {
  using O = RegistroOutcome;
  const std::optional<ErrorServidorDTO> error = code == 400 ? LeerError(body) : std::nullopt;
  // The absolute minimum age wins over the guardian rule: below it not even a
  // guardian can sign the child up.
  if (error && error->edadMinimaAbsoluta > 0) {
    // The key stays empty because this text needs a number: with edadMinimaAbsoluta 5, the message
    // is built below from registro.err_edad_minima and 5.
    RegistroResult out = Con<RegistroResult>(O::EdadMinima, "");
    out.edadMinimaAbsoluta = error->edadMinimaAbsoluta;
    out.mensajeError = TextoConNumero(Mensaje("registro.err_edad_minima"), out.edadMinimaAbsoluta);
    return out;
  }
  if (error && error->requiereTutor) {
    RegistroResult out = Con<RegistroResult>(O::RequiereTutor, "registro.err_requiere_tutor");
    // A limit below 1 falls back to 18: 0 gives 18, 14 stays 14.
    out.edadMinima = error->edadMinima < 1 ? 18 : error->edadMinima;
    return out;
  }
  return Con<RegistroResult>(O::SolicitudInvalida, "api.revisa_campos");
}

}  // namespace

RegistroResult RespuestaRegistro(const engine::HttpResponse& r) {
  using O = RegistroOutcome;
  const int code = Codigo(r);
  switch (code) {
    case 200:
    case 201:
      return RegistroCreado(r);
    case 409:
      return Con<RegistroResult>(O::CorreoYaRegistrado, "api.correo_registrado");
    case 400:
    case 422:
      return RegistroRechazado(code, r.body);
    case 429:
      return Con<RegistroResult>(O::DemasiadosIntentos, "api.demasiados_intentos");
    default:
      AvisarCodigo(r, "");
      return Con<RegistroResult>(O::ErrorConexion, "api.no_conecta");
  }
}

// The body is parsed before the status is looked at, since 200, 401 and 429 each take a field from
// it.
PinResult RespuestaVerificarPin(const engine::HttpResponse& r) {
  using O = PinOutcome;
  // No record (an empty or unreadable body) reads as the record's zero values.
  const PinRespuestaDTO pin = r.body.empty()
                                  ? PinRespuestaDTO{}
                                  : engine::ParseJsonRecord<PinRespuestaDTO>(r.body).record.value_or(PinRespuestaDTO{});
  PinResult out;
  switch (Codigo(r)) {
    case 200:
      // A 200 is not enough: verificado must be true too, so {"verificado":false} or a body that
      // could not be read ends as ErrorConexion.
      return pin.verificado ? Con<PinResult>(O::Verificado, "")
                            : Con<PinResult>(O::ErrorConexion, "api.respuesta_inesperada");
    case 401:
      // A wrong PIN says how many tries are left; without that the session is what failed.
      if (r.body.find("intentosRestantes") == std::string::npos) return Con<PinResult>(O::SesionInvalida, "");
      out = Con<PinResult>(O::PinIncorrecto, "");
      // May well be 0. The test above searches the body for the field's name because the parsed
      // number cannot tell 0 tries left from an absent field.
      out.intentosRestantes = pin.intentosRestantes;
      return out;
    case 404:
      return Con<PinResult>(O::SinTutor, "");
    case 429:
      out = Con<PinResult>(O::Bloqueado, "");
      // The wait is at least one second: 120 stays 120, while 0, a negative number or an unread
      // body becomes 900 seconds, a quarter of an hour.
      out.reintentarEnSegundos = pin.reintentarEnSegundos >= 1 ? pin.reintentarEnSegundos : 900;
      return out;
    default:
      AvisarCodigo(r, "verificar-pin ");
      return Con<PinResult>(O::ErrorConexion, "api.no_conecta");
  }
}

namespace {

// Tests the record and not ok(), so a null body is an error here, unlike in the login and
// registration readers.
ActualizarPerfilResult PerfilGuardado(const engine::HttpResponse& r) {
  auto p = engine::ParseJsonRecord<ActualizarPerfilResponse>(r.body);
  if (!p.record) {
    engine::Log::Error(std::string(kPrefijo) + "Error parseando PUT /auth/mi-cuenta: " + MotivoSinRegistro(p));
    return Con<ActualizarPerfilResult>(SimpleOutcome::ErrorConexion, "api.respuesta_inesperada");
  }
  ActualizarPerfilResult out = Con<ActualizarPerfilResult>(SimpleOutcome::Success, "");
  out.nombreActualizado = p.record->nombreActualizado;
  out.correoPendienteDeConfirmar = p.record->correoPendienteDeConfirmar;
  out.mensaje = std::move(p.record->mensaje);
  return out;
}

// The PIN reading comes first because 401 and 429 are shared: they may concern the guardian's PIN,
// or the session, the password or the hourly limit. The status table applies when
// ClasificarErrorPin finds nothing.
ActualizarPerfilResult PerfilRechazado(int code, std::string_view body, bool cambioEmail) {
  using O = SimpleOutcome;
  if (const std::optional<ClasificacionPin> c = ClasificarErrorPin(code, body)) {
    ActualizarPerfilResult out = Con<ActualizarPerfilResult>(c->outcome, "");
    out.mensajeError = c->mensaje;
    out.intentosRestantes = c->intentos;
    out.reintentarEnSegundos = c->segundos;
    return out;
  }
  switch (code) {
    case 400:
      return Con<ActualizarPerfilResult>(O::ErrorServidor, "api.perfil_datos");
    case 401:
      // Changing the e-mail asks for the password: a 401 then means that.
      return Con<ActualizarPerfilResult>(O::NoAutorizado,
                                         cambioEmail ? "api.password_actual_incorrecta" : "api.sesion_expirada");
    case 409:
      return Con<ActualizarPerfilResult>(O::ErrorServidor, "api.correo_en_uso");
    case 429:
      return Con<ActualizarPerfilResult>(O::DemasiadosIntentos, "api.demasiados_intentos_hora");
    // Also takes an unexpected 2xx such as 204, since the caller sends every answered status other
    // than 200 here.
    default:
      return Con<ActualizarPerfilResult>(O::ErrorServidor, "api.perfil_guardar_fallo");
  }
}

}  // namespace

ActualizarPerfilResult RespuestaActualizarPerfil(const engine::HttpResponse& r, bool cambioEmail) {
  ActualizarPerfilResult out;
  if (!r.answered())
    out = Con<ActualizarPerfilResult>(SimpleOutcome::ErrorConexion, "api.no_conecta");
  else if (r.status == 200)
    out = PerfilGuardado(r);
  else
    out = PerfilRechazado(r.status, r.body, cambioEmail);
  // One call serves all three branches: it stays silent after a 2xx, whose error text is empty,
  // and otherwise reports the transfer failure or the HTTP status.
  AvisarCodigo(r, "");
  return out;
}

}  // namespace kemu::api
