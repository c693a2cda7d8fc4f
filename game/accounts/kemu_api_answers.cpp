// The shared readers of the backend's answers, the generic interpretation and
// the guardian operations' mapping. The account operations' own mappings are
// in kemu_api_answers_cuenta.cpp.
#include "game/accounts/kemu_api_answers.h"

#include "engine/base/log.h"
#include "engine/base/secret_redaction.h"
#include "engine/base/text_excerpt.h"
#include "engine/store/json_record.h"
#include "game/accounts/kemu_api_client.h"
#include "game/accounts/kemu_parental_control.h"
#include "game/core/texto_con_respaldo.h"
#include "game/core/ui_strings.h"

namespace kemu {

std::string KemuApiClient::ParentalT(std::string_view key, std::string_view respaldo) {
  return TextoConRespaldo(key, respaldo);
}

namespace api {
namespace {

constexpr const char* kPrefijo = "[KemuApiClient] ";
constexpr std::size_t kTextoServidorMax = 200;

// Both views point at string literals, which live as long as the program.
struct Respaldo {
  std::string_view key;
  std::string_view texto;
};

// The keys with a built-in Spanish text; every other key shows "[key]"
// when the table lacks it.
constexpr Respaldo kRespaldos[] = {
    {"api.pendiente_tutor", "Tu cuenta está esperando la autorización de tu adulto responsable."},
    {"api.registro_pendiente",
     "Tu cuenta se creó. Tu adulto responsable debe autorizarla desde el correo que le enviamos."},
    {"registro.err_edad_minima", "La edad mínima para usar KeMu es de {0} años."},
    {"registro.err_requiere_tutor", "Para tu edad necesitamos los datos de un adulto responsable."},
    {"parental.err_pin_incorrecto_ultimo", "PIN incorrecto."},
    {"parental.err_requiere_pin",
     "Hace falta el PIN del adulto responsable. Cierra esta ventana y vuelve a intentarlo."},
    {"api.cp_estado_fallo", "No se pudo consultar el control parental."},
    {"api.cp_guardar_fallo", "No se pudieron guardar los cambios del adulto responsable."},
    {"api.cp_reenviar_fallo", "No se pudo reenviar el correo. Intenta de nuevo."},
};

bool Es2xx(int code) { return code >= 200 && code <= 299; }

}  // namespace

// Keys must match exactly, and the first match in kRespaldos wins. Placeholders such as {0} are
// not filled in here.
std::string Mensaje(std::string_view key) {
  for (const Respaldo& r : kRespaldos)
    if (r.key == key) return KemuApiClient::ParentalT(key, r.texto);
  return UIStrings::Get(key);
}

// 0 stands for "no answer". It lies outside the 2xx range and equals none of the statuses tested
// below, so it cannot pass for a server's reply.
int Codigo(const engine::HttpResponse& r) { return r.answered() ? r.status : 0; }

// The transport's own error text comes first; otherwise a non-2xx status gives, for example, "HTTP
// 503". Empty means nothing to report, which is also the result for an unanswered request that
// carries no error text.
std::string TextoDeError(const engine::HttpResponse& r) {
  if (!r.error.empty()) return r.error;
  if (!r.answered() || Es2xx(r.status)) return {};
  return "HTTP " + std::to_string(r.status);
}

// With an empty `antes`, a 503 without transport error logs "[KemuApiClient] 503 HTTP 503".
void AvisarCodigo(const engine::HttpResponse& r, std::string_view antes) {
  const std::string error = TextoDeError(r);
  if (!error.empty())
    engine::Log::Warning(
        std::string(kPrefijo).append(antes).append(std::to_string(Codigo(r))).append(" ").append(error));
}

// A text the server wrote, fit for one log line: no secret the request sent,
// no line breaks or terminal escapes, cut short.
std::string TextoDelServidor(std::string_view texto, const Secretos& secretos) {
  std::string limpio(texto);
  // Redaction has to come before the cut: a secret split by the length limit would no longer
  // match, and its first part would reach the log.
  for (const std::string_view secreto : secretos) limpio = engine::RedactSecret(limpio, secreto);
  return engine::TextExcerpt(limpio, kTextoServidorMax);
}

void AvisarDelServidor(std::string_view antes, std::string_view texto, const Secretos& secretos) {
  engine::Log::Warning(std::string(kPrefijo).append(antes).append(TextoDelServidor(texto, secretos)));
}

std::optional<ErrorServidorDTO> LeerError(std::string_view body) {
  if (body.empty()) return std::nullopt;
  // The parser's error text is dropped here; callers treat a missing record as a body that says
  // nothing useful.
  return engine::ParseJsonRecord<ErrorServidorDTO>(body).record;
}

// Takes the state either wrapped under "controlParental" or bare, told apart by looking for the
// quoted key in the raw text. A wrapper without its inner object falls through to the bare test,
// so {"controlParental":null} ends as nullopt.
std::optional<ControlParentalDTO> LeerControlParental(std::string_view body) {
  if (body.empty()) return std::nullopt;
  if (body.find("\"controlParental\"") != std::string_view::npos) {
    auto envoltorio = engine::ParseJsonRecord<ControlParentalEnvoltorio>(body).record;
    if (envoltorio && envoltorio->controlParental) return envoltorio->controlParental;
  }
  // Without this key test, an unrelated object such as {"ok":true} could parse into a record of
  // default values and pass for a real state.
  if (body.find("\"tieneTutor\"") != std::string_view::npos)
    return engine::ParseJsonRecord<ControlParentalDTO>(body).record;
  return std::nullopt;
}

// Tells PIN failures from other refusals with the same status: the code alone is not enough, the
// body must carry the matching mark. A 401 with {"intentosRestantes":2} gives PinIncorrecto with 2
// attempts; a 401 without that key gives nullopt, which leaves the reading of the code to the
// caller.
std::optional<ClasificacionPin> ClasificarErrorPin(int code, std::string_view body) {
  if (code != 401 && code != 403 && code != 429) return std::nullopt;
  const std::optional<ErrorServidorDTO> error = LeerError(body);
  if (!error) return std::nullopt;
  ClasificacionPin c;
  // Looking for the key, not for a positive number, keeps an answer with 0 attempts left
  // classified as a wrong PIN.
  if (code == 401 && body.find("intentosRestantes") != std::string_view::npos) {
    c.outcome = SimpleOutcome::PinIncorrecto;
    c.intentos = error->intentosRestantes;
    c.mensaje = Mensaje("parental.err_pin_incorrecto_ultimo");
    return c;
  }
  // A 429 that names no positive wait is left to the callers, which show their general rate-limit
  // text.
  if (code == 429 && error->reintentarEnSegundos > 0) {
    c.outcome = SimpleOutcome::DemasiadosIntentos;
    c.segundos = error->reintentarEnSegundos;
    c.mensaje = KemuParentalControl::TextoBloqueo(c.segundos);
    return c;
  }
  if (code == 403 && error->requierePin) {
    c.outcome = SimpleOutcome::RequierePin;
    c.mensaje = Mensaje("parental.err_requiere_pin");
    return c;
  }
  return std::nullopt;
}

// An unanswered request keeps the outcome SimpleResult starts with and only gets a message.
// mensajeGenerico serves the statuses without a branch of their own, such as 404 or 500.
SimpleResult InterpretarRespuesta(const engine::HttpResponse& r, std::string_view mensajeGenerico) {
  SimpleResult s;
  s.status = Codigo(r);
  if (!r.answered()) {
    s.mensajeError = Mensaje("api.no_conecta");
  } else if (Es2xx(s.status)) {
    s.outcome = SimpleOutcome::Success;
  } else if (s.status == 401 || s.status == 403) {
    s.outcome = SimpleOutcome::NoAutorizado;
    s.mensajeError = Mensaje("api.no_autorizado");
  } else if (s.status == 429) {
    s.outcome = SimpleOutcome::DemasiadosIntentos;
    s.mensajeError = Mensaje("api.demasiados_intentos");
  } else {
    s.outcome = SimpleOutcome::ErrorServidor;
    s.mensajeError = mensajeGenerico;
  }
  if (!Es2xx(s.status)) AvisarCodigo(r, "");
  return s;
}

SimpleResult RespuestaRecuperarPassword(const engine::HttpResponse& r) {
  SimpleResult s = InterpretarRespuesta(r, Mensaje("api.recuperar_fallo"));
  if (s.outcome == SimpleOutcome::DemasiadosIntentos) s.mensajeError = Mensaje("api.recuperar_limite");
  return s;
}

SimpleResult RespuestaEliminarMiCuenta(const engine::HttpResponse& r) {
  SimpleResult s = InterpretarRespuesta(r, Mensaje("api.eliminar_fallo"));
  if (s.Ok()) return s;
  // The PIN reading replaces the broader generic one. A 401 or 403 it does not recognise is still
  // NoAutorizado and is reported as a wrong password.
  if (const std::optional<ClasificacionPin> c = ClasificarErrorPin(s.status, r.body)) {
    s.outcome = c->outcome;
    s.mensajeError = c->mensaje;
    s.intentosRestantes = c->intentos;
    s.reintentarEnSegundos = c->segundos;
  } else if (s.outcome == SimpleOutcome::NoAutorizado) {
    s.mensajeError = Mensaje("api.password_incorrecta");
  }
  return s;
}

SimpleResult RespuestaGuardarProgreso(const engine::HttpResponse& r) {
  return InterpretarRespuesta(r, Mensaje("api.puntaje_fallo"));
}

namespace {

// Returns a view into `texto`, so it is valid only as long as the caller's text. For two spaces,
// [1] and one space, the first kept index is 2 and the last 4, giving length 4 - 2 + 1 = 3.
std::string_view SinEspacios(std::string_view texto) {
  constexpr std::string_view kBlancos = " \t\r\n\f\v";
  const std::size_t inicio = texto.find_first_not_of(kBlancos);
  // All-blank text must leave here, because substr throws when its start is npos.
  if (inicio == std::string_view::npos) return {};
  return texto.substr(inicio, texto.find_last_not_of(kBlancos) - inicio + 1);
}

// A read operation's result with the generic interpretation's outcome and
// message, before its body is read.
template <typename R>
R ComoSimple(const SimpleResult& s) {
  // Only outcome and message are carried over; the other fields of R keep their initial values
  // until the body is read.
  R r;
  r.outcome = s.outcome;
  r.mensajeError = s.mensajeError;
  return r;
}

}  // namespace

EdificiosResult RespuestaEdificios(const engine::HttpResponse& r) {
  EdificiosResult e = ComoSimple<EdificiosResult>(InterpretarRespuesta(r, "No se pudo leer la lista de edificios."));
  if (!e.Ok()) return e;
  // The backend has answered both a bare list and {"items": [...]}.
  const std::string_view recortado = SinEspacios(r.body);
  // Wrapping the bare list lets one record type read both shapes: [{"id":1}] becomes
  // {"items":[{"id":1}]}. The trim comes first because a leading line break would hide the bracket
  // from starts_with.
  const std::string texto =
      recortado.starts_with('[') ? "{\"items\":" + std::string(recortado) + "}" : std::string(recortado);
  auto lista = engine::ParseJsonRecord<EdificioListaWrapper>(texto);
  if (!lista.ok()) {
    // A 2xx status is not enough: a body that cannot be parsed turns the Success set above into a
    // server error.
    e.outcome = SimpleOutcome::ErrorServidor;
    e.mensajeError = "Respuesta inesperada de GET /edificios: " + lista.error;
    return e;
  }
  // An answer without items is an empty list, not an error. The vector is moved out because
  // `lista` ends with this call.
  e.edificios = lista.record && lista.record->items ? std::move(*lista.record->items) : std::vector<EdificioDTO>{};
  return e;
}

PuntajeResult RespuestaPuntaje(const engine::HttpResponse& r) {
  PuntajeResult p = ComoSimple<PuntajeResult>(InterpretarRespuesta(r, "No se pudo leer el puntaje."));
  if (!p.Ok()) return p;
  const auto progreso = engine::ParseJsonRecord<ProgresoMinijuegoResponse>(r.body);
  if (!progreso.ok()) {
    p.outcome = SimpleOutcome::ErrorServidor;
    p.mensajeError = "Respuesta inesperada de GET /progreso-minijuego: " + progreso.error;
    return p;
  }
  // A body that parses but yields no record reads as a score of 0.
  p.puntajeAcumulado = progreso.record ? progreso.record->puntajeAcumulado : 0;
  return p;
}

// The order of the branches matters: ClasificarErrorPin runs before the plain 401, 403 and 429
// cases, which would otherwise hide the PIN outcomes together with their attempts and wait.
ParentalResult ResultadoParental(const engine::HttpResponse& r, std::string_view genericoError,
                                 const Secretos& secretos) {
  ParentalResult p;
  const int code = Codigo(r);
  if (!r.answered()) {
    p.mensajeError = Mensaje("api.no_conecta");
  } else if (Es2xx(code)) {
    p.outcome = SimpleOutcome::Success;
    // May stay empty on success, when the body holds no guardian state; RespuestaEstadoTutor then
    // fills in a default and RespuestaActualizarTutor passes the gap on.
    p.controlParental = LeerControlParental(r.body);
  } else if (const std::optional<ClasificacionPin> c = ClasificarErrorPin(code, r.body)) {
    p.outcome = c->outcome;
    p.mensajeError = c->mensaje;
    p.intentosRestantes = c->intentos;
    p.reintentarEnSegundos = c->segundos;
  } else if (code == 401 || code == 403) {
    p.outcome = SimpleOutcome::NoAutorizado;
    p.mensajeError = Mensaje("api.sesion_expirada");
  } else if (code == 404) {
    p.outcome = SimpleOutcome::ErrorServidor;
    // The flag sets a 404 apart from the other server errors, so RespuestaEstadoTutor can turn it
    // into a success while an update still reports it as a failure.
    p.sinTutor = true;
    p.mensajeError = genericoError;
  } else if (code == 429) {
    p.outcome = SimpleOutcome::DemasiadosIntentos;
    p.mensajeError = Mensaje("api.demasiados_intentos");
  } else {
    p.outcome = SimpleOutcome::ErrorServidor;
    p.mensajeError = genericoError;
    const std::optional<ErrorServidorDTO> error = LeerError(r.body);
    // The server's text may repeat what the request sent, so it is logged with the given secrets
    // redacted; the result carries only the generic message.
    if (error && !error->error.empty()) AvisarDelServidor(std::to_string(code) + ": ", error->error, secretos);
  }
  return p;
}

ParentalResult RespuestaEstadoTutor(const engine::HttpResponse& r, const Secretos& secretos) {
  ParentalResult p = ResultadoParental(r, Mensaje("api.cp_estado_fallo"), secretos);
  // A player without guardian is answered 404: that is a state, not a failure.
  if (p.sinTutor) {
    p.outcome = SimpleOutcome::Success;
    p.mensajeError.clear();
  }
  // Must follow the 404 step, which makes a player without guardian Ok but leaves no record. The
  // default record means each Ok result from here has a value to read.
  if (p.Ok() && !p.controlParental) p.controlParental = ControlParentalDTO{};
  return p;
}

ParentalResult RespuestaActualizarTutor(const engine::HttpResponse& r, const Secretos& secretos) {
  return ResultadoParental(r, Mensaje("api.cp_guardar_fallo"), secretos);
}

// Unlike InterpretarRespuesta, this has no branch for 401 or 403: both end as ErrorServidor with
// the resend message, and no failure is logged here.
SimpleResult RespuestaReenviarTutor(const engine::HttpResponse& r) {
  SimpleResult s;
  s.status = Codigo(r);
  if (!r.answered()) {
    s.mensajeError = Mensaje("api.no_conecta");
  } else if (Es2xx(s.status)) {
    s.outcome = SimpleOutcome::Success;
  } else if (s.status == 429) {
    s.outcome = SimpleOutcome::DemasiadosIntentos;
    s.mensajeError = Mensaje("api.demasiados_intentos");
  } else {
    s.outcome = SimpleOutcome::ErrorServidor;
    s.mensajeError = Mensaje("api.cp_reenviar_fallo");
  }
  return s;
}

}  // namespace api
}  // namespace kemu
