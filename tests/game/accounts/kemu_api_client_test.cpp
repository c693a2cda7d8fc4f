// The backend client against a real TLS server on loopback: every row of the
// answer mapping, the requests as the server receives them, trust through the
// CA file, an owner that goes mid-request, offline and immediate results, and
// what reaches the log.
#include "game/accounts/kemu_api_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "engine/net/http_request.h"
#include "game/accounts/kemu_backend_settings.h"
#include "game/core/ui_strings.h"
#include "tests/game/accounts/kemu_api_calls.h"
#include "tests/game/accounts/kemu_api_world.h"
#include "tests/support/refused_port.h"

namespace kemu {
namespace {

using test::ApiOp;
using test::Visto;
using LO = LoginOutcome;
using VT = ValidateTokenOutcome;
using RO = RegistroOutcome;
using SO = SimpleOutcome;
using PO = PinOutcome;

// Does for the expected side what Ver does for the result, so both are compared as integers. The
// enums may share numbers, so a row must take its enumerator from the enum its operation reports:
// LO for login, PO for the PIN check, SO for password recovery.
constexpr int O(auto outcome) { return static_cast<int>(outcome); }

// A message key's text in the current language, or the text itself.
std::string Texto(const std::string& m) { return UIStrings::HasKey(m) ? UIStrings::Get(m) : m; }

// Googletest builds a new fixture for each test, so a test starts with its own world and server.
// Counts such as "one request so far" rely on that.
class KemuApiClientTest : public ::testing::Test {
 protected:
  // Runs the operation to its callback; none when it never called back.
  std::optional<Visto> Run(ApiOp op, const std::string& token = "tok") {
    // The callback writes to both locals by reference. They stay valid while the helper runs
    // frames, and the result is copied out at the end.
    std::optional<Visto> seen;
    int calls = 0;
    api.host->StartRoutine(test::StartApiOp(
        op,
        [&](const Visto& v) {
          seen = v;
          ++calls;
        },
        token));
    // The return value is dropped on purpose: after a timeout the optional is still empty, and
    // callers assert on that with the row's name in scope.
    api.FramesUntil([&] { return seen.has_value(); });
    // One more frame after the first delivery, so that a second callback would be counted before
    // the check below.
    api.Frame();
    // At most one and not exactly one, because a missing callback is already reported by the
    // caller through the empty optional.
    EXPECT_LE(calls, 1) << "one callback per operation";
    return seen;
  }

  // The body the server received for a call that is sent.
  std::string BodyOf(engine::Routine call) {
    // The server's list grows through the whole test, so the new request is recognised by the
    // count going up, not by the list being non-empty.
    const std::size_t before = api.server.requests().size();
    api.host->StartRoutine(std::move(call));
    // Waits for the request to arrive, not for the answer, so the routine may still be running
    // when the body is returned. Callers therefore pass calls with an empty callback.
    api.FramesUntil([&] { return api.server.requests().size() > before; });
    const auto requests = api.server.requests();
    // The size check and the body use the same snapshot. The placeholder isn't valid JSON, so a
    // call that was not sent fails the comparison and says why.
    return requests.size() > before ? requests.back().body : "(not sent)";
  }

  test::ApiWorld api;
};

// One answer from the server and the Visto it must become. Fields a row doesn't name keep Visto's
// defaults and are compared too, so a row also states that no tries, seconds, ages or details were
// set. The exception is status, which is checked against the row's own status instead.
struct Fila {
  const char* caso;
  ApiOp op;
  int status;  // 0: the connection is reset without an answer
  // The kinds of body matter as much as the status. For a login with 200, a record without token
  // means pending with data, "null" means pending without data, and "<html>" is an unexpected
  // answer reported as a connection error.
  std::string body;
  // The message is either a UIStrings key or finished text. Finished text is used where a number
  // is built in: 30 seconds stay "30 segundos", while 61 seconds are rounded up to "2 min.".
  Visto esperado;
};

// Every row of the answer mapping, per operation, with the success statuses
// each accepts and the edge cases the design names.
const std::vector<Fila>& Tabla() {
  // Some rows fix a precedence between fields. A registration with 400 that names both
  // edadMinimaAbsoluta 13 and requiereTutor gives EdadMinima, and the guardian's minimum age is
  // not passed on. A 401 with intentosRestantes is a wrong PIN, even with 0 tries left; without
  // that member it means the session or the password. A PIN lock with 0 or no seconds reads 900,
  // but a positive value such as 120 is kept. Put a new row beside its operation, as the groups
  // also show which success statuses are accepted.
  static const std::vector<Fila> filas = {
      // Login: 200 only.
      {"login 200 with token",
       ApiOp::Login,
       200,
       R"({"token":"t1","jugador":{"idJugador":5}})",
       {.outcome = O(LO::Success), .detalle = "token=t1"}},
      {"login 200 without token waits for the guardian, data present",
       ApiOp::Login,
       200,
       R"({"expiraEnSegundos":0})",
       {.outcome = O(LO::PendienteDeConfirmacion), .mensaje = "api.pendiente_tutor", .detalle = "token="}},
      {"login 200 null",
       ApiOp::Login,
       200,
       "null",
       {.outcome = O(LO::PendienteDeConfirmacion), .mensaje = "api.pendiente_tutor"}},
      {"login 200 unreadable",
       ApiOp::Login,
       200,
       "<html>",
       {.outcome = O(LO::ErrorConexion), .mensaje = "api.respuesta_inesperada"}},
      {"login 403 pending guardian",
       ApiOp::Login,
       403,
       R"({"pendienteTutor":true,"emailTutor":"ana@example.org"})",
       {.outcome = O(LO::PendienteDeConfirmacion), .mensaje = "api.pendiente_tutor", .emailTutor = "ana@example.org"}},
      {"login 403 refused",
       ApiOp::Login,
       403,
       R"({"error":"cuenta bloqueada","emailTutor":"x@example.org"})",
       {.outcome = O(LO::CredencialesInvalidas), .mensaje = "api.login_incorrecto"}},
      {"login 403 empty",
       ApiOp::Login,
       403,
       "",
       {.outcome = O(LO::CredencialesInvalidas), .mensaje = "api.login_incorrecto"}},
      {"login 401",
       ApiOp::Login,
       401,
       "",
       {.outcome = O(LO::CredencialesInvalidas), .mensaje = "api.login_incorrecto"}},
      {"login 429",
       ApiOp::Login,
       429,
       "",
       {.outcome = O(LO::DemasiadosIntentos), .mensaje = "api.demasiados_intentos"}},
      {"login 201 is not accepted",
       ApiOp::Login,
       201,
       R"({"token":"t"})",
       {.outcome = O(LO::ErrorConexion), .mensaje = "api.no_conecta"}},
      {"login 500", ApiOp::Login, 500, "", {.outcome = O(LO::ErrorConexion), .mensaje = "api.no_conecta"}},
      {"login reset", ApiOp::Login, 0, "", {.outcome = O(LO::ErrorConexion), .mensaje = "api.no_conecta"}},
      // Token check: 200 only; the body is ignored.
      {"token 200", ApiOp::ValidateToken, 200, "<html>", {.outcome = O(VT::Valid)}},
      {"token 204 is not accepted", ApiOp::ValidateToken, 204, "", {.outcome = O(VT::ServerError)}},
      {"token 401", ApiOp::ValidateToken, 401, "", {.outcome = O(VT::Invalid)}},
      {"token 403", ApiOp::ValidateToken, 403, "", {.outcome = O(VT::Invalid)}},
      {"token 404", ApiOp::ValidateToken, 404, "", {.outcome = O(VT::ServerError)}},
      {"token 503", ApiOp::ValidateToken, 503, "", {.outcome = O(VT::ServerError)}},
      {"token reset", ApiOp::ValidateToken, 0, "", {.outcome = O(VT::ConnectionError)}},
      // Registration: 200 and 201.
      {"registro 200 with token",
       ApiOp::Registro,
       200,
       R"({"token":"t2"})",
       {.outcome = O(RO::Success), .detalle = "token=t2"}},
      {"registro 201 with token",
       ApiOp::Registro,
       201,
       R"({"token":"t3"})",
       {.outcome = O(RO::Success), .detalle = "token=t3"}},
      {"registro 201 pending",
       ApiOp::Registro,
       201,
       R"({"emailTutor":"ana@example.org"})",
       {.outcome = O(RO::PendienteDeConfirmacion),
        .mensaje = "api.registro_pendiente",
        .emailTutor = "ana@example.org",
        .detalle = "token="}},
      {"registro 200 null",
       ApiOp::Registro,
       200,
       "null",
       {.outcome = O(RO::PendienteDeConfirmacion), .mensaje = "api.registro_pendiente"}},
      {"registro 201 unreadable",
       ApiOp::Registro,
       201,
       "{",
       {.outcome = O(RO::ErrorConexion), .mensaje = "api.respuesta_inesperada"}},
      {"registro 202 is not accepted",
       ApiOp::Registro,
       202,
       R"({"token":"t"})",
       {.outcome = O(RO::ErrorConexion), .mensaje = "api.no_conecta"}},
      {"registro 409",
       ApiOp::Registro,
       409,
       "",
       {.outcome = O(RO::CorreoYaRegistrado), .mensaje = "api.correo_registrado"}},
      {"registro 400 absolute minimum wins over the guardian",
       ApiOp::Registro,
       400,
       R"({"edadMinimaAbsoluta":13,"requiereTutor":true,"edadMinima":16})",
       {.outcome = O(RO::EdadMinima),
        .mensaje = "La edad mínima para usar KeMu es de 13 años.",
        .edadMinimaAbsoluta = 13}},
      {"registro 400 guardian, minimum 0 reads 18",
       ApiOp::Registro,
       400,
       R"({"requiereTutor":true,"edadMinima":0})",
       {.outcome = O(RO::RequiereTutor), .mensaje = "registro.err_requiere_tutor", .edadMinima = 18}},
      {"registro 400 guardian from 16",
       ApiOp::Registro,
       400,
       R"({"requiereTutor":true,"edadMinima":16})",
       {.outcome = O(RO::RequiereTutor), .mensaje = "registro.err_requiere_tutor", .edadMinima = 16}},
      {"registro 400 other",
       ApiOp::Registro,
       400,
       R"({"error":"nombre"})",
       {.outcome = O(RO::SolicitudInvalida), .mensaje = "api.revisa_campos"}},
      {"registro 400 unreadable",
       ApiOp::Registro,
       400,
       "oops",
       {.outcome = O(RO::SolicitudInvalida), .mensaje = "api.revisa_campos"}},
      {"registro 422 is always invalid",
       ApiOp::Registro,
       422,
       R"({"edadMinimaAbsoluta":13,"requiereTutor":true})",
       {.outcome = O(RO::SolicitudInvalida), .mensaje = "api.revisa_campos"}},
      {"registro 429",
       ApiOp::Registro,
       429,
       "",
       {.outcome = O(RO::DemasiadosIntentos), .mensaje = "api.demasiados_intentos"}},
      {"registro 500", ApiOp::Registro, 500, "", {.outcome = O(RO::ErrorConexion), .mensaje = "api.no_conecta"}},
      {"registro reset", ApiOp::Registro, 0, "", {.outcome = O(RO::ErrorConexion), .mensaje = "api.no_conecta"}},
      // PIN check: 200 only; messages are the caller's.
      {"pin 200 verified", ApiOp::VerificarPin, 200, R"({"verificado":true})", {.outcome = O(PO::Verificado)}},
      {"pin 200 not verified",
       ApiOp::VerificarPin,
       200,
       R"({"verificado":false})",
       {.outcome = O(PO::ErrorConexion), .mensaje = "api.respuesta_inesperada"}},
      {"pin 200 empty",
       ApiOp::VerificarPin,
       200,
       "",
       {.outcome = O(PO::ErrorConexion), .mensaje = "api.respuesta_inesperada"}},
      {"pin 204 is not accepted",
       ApiOp::VerificarPin,
       204,
       "",
       {.outcome = O(PO::ErrorConexion), .mensaje = "api.no_conecta"}},
      {"pin 401 wrong, tries left",
       ApiOp::VerificarPin,
       401,
       R"({"intentosRestantes":2})",
       {.outcome = O(PO::PinIncorrecto), .intentos = 2}},
      {"pin 401 tries named in a body that is no record",
       ApiOp::VerificarPin,
       401,
       "intentosRestantes: 2",
       {.outcome = O(PO::PinIncorrecto)}},
      {"pin 401 without tries is the session",
       ApiOp::VerificarPin,
       401,
       R"({"error":"token vencido"})",
       {.outcome = O(PO::SesionInvalida)}},
      {"pin 401 empty", ApiOp::VerificarPin, 401, "", {.outcome = O(PO::SesionInvalida)}},
      {"pin 404", ApiOp::VerificarPin, 404, "", {.outcome = O(PO::SinTutor)}},
      {"pin 429 with seconds",
       ApiOp::VerificarPin,
       429,
       R"({"reintentarEnSegundos":120})",
       {.outcome = O(PO::Bloqueado), .segundos = 120}},
      {"pin 429 with 0 seconds reads 900",
       ApiOp::VerificarPin,
       429,
       R"({"reintentarEnSegundos":0})",
       {.outcome = O(PO::Bloqueado), .segundos = 900}},
      {"pin 429 empty reads 900", ApiOp::VerificarPin, 429, "", {.outcome = O(PO::Bloqueado), .segundos = 900}},
      {"pin 500", ApiOp::VerificarPin, 500, "", {.outcome = O(PO::ErrorConexion), .mensaje = "api.no_conecta"}},
      {"pin reset", ApiOp::VerificarPin, 0, "", {.outcome = O(PO::ErrorConexion), .mensaje = "api.no_conecta"}},
      // Profile update: 200 only.
      {"perfil 200 name",
       ApiOp::PerfilNombre,
       200,
       R"({"nombreActualizado":true,"mensaje":"listo"})",
       {.outcome = O(SO::Success), .detalle = "nombre=1 correo=0 mensaje=listo"}},
      {"perfil 200 e-mail pending",
       ApiOp::PerfilEmail,
       200,
       R"({"correoPendienteDeConfirmar":true})",
       {.outcome = O(SO::Success), .detalle = "nombre=0 correo=1 mensaje="}},
      {"perfil 200 empty record", ApiOp::PerfilNombre, 200, "{}", {.outcome = O(SO::Success)}},
      {"perfil 200 null",
       ApiOp::PerfilNombre,
       200,
       "null",
       {.outcome = O(SO::ErrorConexion), .mensaje = "api.respuesta_inesperada"}},
      {"perfil 200 unreadable",
       ApiOp::PerfilNombre,
       200,
       "x",
       {.outcome = O(SO::ErrorConexion), .mensaje = "api.respuesta_inesperada"}},
      {"perfil 204 is not accepted",
       ApiOp::PerfilNombre,
       204,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.perfil_guardar_fallo"}},
      {"perfil 401 wrong PIN",
       ApiOp::PerfilEmail,
       401,
       R"({"intentosRestantes":1})",
       {.outcome = O(SO::PinIncorrecto), .mensaje = "parental.err_pin_incorrecto_ultimo", .intentos = 1}},
      {"perfil 429 PIN locked",
       ApiOp::PerfilEmail,
       429,
       R"({"reintentarEnSegundos":30})",
       {.outcome = O(SO::DemasiadosIntentos),
        .mensaje = "Demasiados intentos. Intenta de nuevo en 30 segundos.",
        .segundos = 30}},
      {"perfil 403 PIN required",
       ApiOp::PerfilNombre,
       403,
       R"({"requierePin":true})",
       {.outcome = O(SO::RequierePin), .mensaje = "parental.err_requiere_pin"}},
      {"perfil 400", ApiOp::PerfilNombre, 400, "", {.outcome = O(SO::ErrorServidor), .mensaje = "api.perfil_datos"}},
      {"perfil 401 name: session",
       ApiOp::PerfilNombre,
       401,
       "",
       {.outcome = O(SO::NoAutorizado), .mensaje = "api.sesion_expirada"}},
      {"perfil 401 e-mail: password",
       ApiOp::PerfilEmail,
       401,
       "",
       {.outcome = O(SO::NoAutorizado), .mensaje = "api.password_actual_incorrecta"}},
      {"perfil 409", ApiOp::PerfilEmail, 409, "", {.outcome = O(SO::ErrorServidor), .mensaje = "api.correo_en_uso"}},
      {"perfil 429 plain",
       ApiOp::PerfilNombre,
       429,
       "",
       {.outcome = O(SO::DemasiadosIntentos), .mensaje = "api.demasiados_intentos_hora"}},
      {"perfil 403 plain",
       ApiOp::PerfilNombre,
       403,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.perfil_guardar_fallo"}},
      {"perfil 500",
       ApiOp::PerfilNombre,
       500,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.perfil_guardar_fallo"}},
      {"perfil reset", ApiOp::PerfilNombre, 0, "", {.outcome = O(SO::ErrorConexion), .mensaje = "api.no_conecta"}},
      // Generic interpretation, any 2xx: password recovery.
      {"recuperar 200", ApiOp::RecuperarPassword, 200, "", {.outcome = O(SO::Success)}},
      {"recuperar 204", ApiOp::RecuperarPassword, 204, "", {.outcome = O(SO::Success)}},
      {"recuperar 401",
       ApiOp::RecuperarPassword,
       401,
       "",
       {.outcome = O(SO::NoAutorizado), .mensaje = "api.no_autorizado"}},
      {"recuperar 403",
       ApiOp::RecuperarPassword,
       403,
       "",
       {.outcome = O(SO::NoAutorizado), .mensaje = "api.no_autorizado"}},
      {"recuperar 429 has its own text",
       ApiOp::RecuperarPassword,
       429,
       "",
       {.outcome = O(SO::DemasiadosIntentos), .mensaje = "api.recuperar_limite"}},
      {"recuperar 500",
       ApiOp::RecuperarPassword,
       500,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.recuperar_fallo"}},
      {"recuperar 302 is not followed",
       ApiOp::RecuperarPassword,
       302,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.recuperar_fallo"}},
      {"recuperar reset",
       ApiOp::RecuperarPassword,
       0,
       "",
       {.outcome = O(SO::ErrorConexion), .mensaje = "api.no_conecta"}},
      // Account deletion: generic, then the PIN reading.
      {"eliminar 200", ApiOp::EliminarMiCuenta, 200, "", {.outcome = O(SO::Success)}},
      {"eliminar 204", ApiOp::EliminarMiCuenta, 204, "", {.outcome = O(SO::Success)}},
      {"eliminar 401 wrong PIN",
       ApiOp::EliminarMiCuenta,
       401,
       R"({"intentosRestantes":2})",
       {.outcome = O(SO::PinIncorrecto), .mensaje = "parental.err_pin_incorrecto_ultimo", .intentos = 2}},
      {"eliminar 401 empty: password",
       ApiOp::EliminarMiCuenta,
       401,
       "",
       {.outcome = O(SO::NoAutorizado), .mensaje = "api.password_incorrecta"}},
      {"eliminar 403 PIN required",
       ApiOp::EliminarMiCuenta,
       403,
       R"({"requierePin":true})",
       {.outcome = O(SO::RequierePin), .mensaje = "parental.err_requiere_pin"}},
      {"eliminar 403 other: password",
       ApiOp::EliminarMiCuenta,
       403,
       R"({"error":"no"})",
       {.outcome = O(SO::NoAutorizado), .mensaje = "api.password_incorrecta"}},
      {"eliminar 429 locked 61 s reads 2 min",
       ApiOp::EliminarMiCuenta,
       429,
       R"({"reintentarEnSegundos":61})",
       {.outcome = O(SO::DemasiadosIntentos),
        .mensaje = "Demasiados intentos. Intenta de nuevo en 2 min.",
        .segundos = 61}},
      {"eliminar 429 plain",
       ApiOp::EliminarMiCuenta,
       429,
       "",
       {.outcome = O(SO::DemasiadosIntentos), .mensaje = "api.demasiados_intentos"}},
      {"eliminar 500",
       ApiOp::EliminarMiCuenta,
       500,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.eliminar_fallo"}},
      {"eliminar reset",
       ApiOp::EliminarMiCuenta,
       0,
       "",
       {.outcome = O(SO::ErrorConexion), .mensaje = "api.no_conecta"}},
      // Progress upload.
      {"progreso 201", ApiOp::GuardarProgreso, 201, "", {.outcome = O(SO::Success)}},
      {"progreso 401",
       ApiOp::GuardarProgreso,
       401,
       "",
       {.outcome = O(SO::NoAutorizado), .mensaje = "api.no_autorizado"}},
      {"progreso 500",
       ApiOp::GuardarProgreso,
       500,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.puntaje_fallo"}},
      {"progreso reset", ApiOp::GuardarProgreso, 0, "", {.outcome = O(SO::ErrorConexion), .mensaje = "api.no_conecta"}},
      // Building list: a bare array or {"items": [...]} reads the same.
      {"edificios bare array with leading blanks",
       ApiOp::ObtenerEdificios,
       200,
       " \n\t[{\"idEdificio\":1,\"nombre\":\"Palacio\"},{\"idEdificio\":2,\"nombre\":\"Catedral\"}]",
       {.outcome = O(SO::Success), .detalle = "[1:Palacio,2:Catedral]"}},
      {"edificios items",
       ApiOp::ObtenerEdificios,
       200,
       R"({"items":[{"idEdificio":1,"nombre":"Palacio"},{"idEdificio":2,"nombre":"Catedral"}]})",
       {.outcome = O(SO::Success), .detalle = "[1:Palacio,2:Catedral]"}},
      {"edificios empty array", ApiOp::ObtenerEdificios, 200, "[]", {.outcome = O(SO::Success), .detalle = "[]"}},
      {"edificios no items", ApiOp::ObtenerEdificios, 200, "{}", {.outcome = O(SO::Success), .detalle = "[]"}},
      {"edificios null", ApiOp::ObtenerEdificios, 200, "null", {.outcome = O(SO::Success), .detalle = "[]"}},
      {"edificios mistyped entries are skipped",
       ApiOp::ObtenerEdificios,
       206,
       R"([{"idEdificio":4},7,"x"])",
       {.outcome = O(SO::Success), .detalle = "[4:]"}},
      {"edificios unreadable",
       ApiOp::ObtenerEdificios,
       200,
       "nope",
       {.outcome = O(SO::ErrorServidor), .mensaje = "Respuesta inesperada de GET /edificios: not valid JSON"}},
      {"edificios 401",
       ApiOp::ObtenerEdificios,
       401,
       "",
       {.outcome = O(SO::NoAutorizado), .mensaje = "api.no_autorizado"}},
      {"edificios 500",
       ApiOp::ObtenerEdificios,
       500,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "No se pudo leer la lista de edificios."}},
      {"edificios reset",
       ApiOp::ObtenerEdificios,
       0,
       "",
       {.outcome = O(SO::ErrorConexion), .mensaje = "api.no_conecta"}},
      // Accumulated score.
      {"puntaje 200",
       ApiOp::ObtenerPuntaje,
       200,
       R"({"puntajeAcumulado":420})",
       {.outcome = O(SO::Success), .detalle = "total=420"}},
      {"puntaje 203",
       ApiOp::ObtenerPuntaje,
       203,
       R"({"puntajeAcumulado":-3})",
       {.outcome = O(SO::Success), .detalle = "total=-3"}},
      {"puntaje 200 null reads 0", ApiOp::ObtenerPuntaje, 200, "null", {.outcome = O(SO::Success)}},
      {"puntaje 200 mistyped reads 0",
       ApiOp::ObtenerPuntaje,
       200,
       R"({"puntajeAcumulado":"420"})",
       {.outcome = O(SO::Success)}},
      {"puntaje unreadable",
       ApiOp::ObtenerPuntaje,
       200,
       "x",
       {.outcome = O(SO::ErrorServidor), .mensaje = "Respuesta inesperada de GET /progreso-minijuego: not valid JSON"}},
      {"puntaje 429",
       ApiOp::ObtenerPuntaje,
       429,
       "",
       {.outcome = O(SO::DemasiadosIntentos), .mensaje = "api.demasiados_intentos"}},
      {"puntaje 500",
       ApiOp::ObtenerPuntaje,
       500,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "No se pudo leer el puntaje."}},
      // Guardian state: a missing guardian is a success with an empty state.
      {"tutor estado wrapped",
       ApiOp::EstadoTutor,
       200,
       R"({"controlParental":{"tieneTutor":true,"nombreTutor":"Ana","emailTutor":"ana@example.org","pinRequerido":true}})",
       {.outcome = O(SO::Success), .detalle = "cp:1,Ana,ana@example.org,1"}},
      {"tutor estado bare",
       ApiOp::EstadoTutor,
       200,
       R"({"tieneTutor":true,"nombreTutor":"Ana"})",
       {.outcome = O(SO::Success), .detalle = "cp:1,Ana,,0"}},
      {"tutor estado null wrapper, bare state beside it",
       ApiOp::EstadoTutor,
       200,
       R"({"controlParental":null,"tieneTutor":true})",
       {.outcome = O(SO::Success), .detalle = "cp:1,,,0"}},
      {"tutor estado empty body", ApiOp::EstadoTutor, 200, "", {.outcome = O(SO::Success), .detalle = "cp:0,,,0"}},
      {"tutor estado no state",
       ApiOp::EstadoTutor,
       200,
       R"({"otro":1})",
       {.outcome = O(SO::Success), .detalle = "cp:0,,,0"}},
      {"tutor estado unreadable state",
       ApiOp::EstadoTutor,
       200,
       R"({"tieneTutor": tr)",
       {.outcome = O(SO::Success), .detalle = "cp:0,,,0"}},
      {"tutor estado 204", ApiOp::EstadoTutor, 204, "", {.outcome = O(SO::Success), .detalle = "cp:0,,,0"}},
      {"tutor estado 404 is success without guardian",
       ApiOp::EstadoTutor,
       404,
       "",
       {.outcome = O(SO::Success), .detalle = "cp:0,,,0 sinTutor"}},
      {"tutor estado 401",
       ApiOp::EstadoTutor,
       401,
       "",
       {.outcome = O(SO::NoAutorizado), .mensaje = "api.sesion_expirada"}},
      {"tutor estado 403 PIN required",
       ApiOp::EstadoTutor,
       403,
       R"({"requierePin":true})",
       {.outcome = O(SO::RequierePin), .mensaje = "parental.err_requiere_pin"}},
      {"tutor estado 429 locked",
       ApiOp::EstadoTutor,
       429,
       R"({"reintentarEnSegundos":5})",
       {.outcome = O(SO::DemasiadosIntentos),
        .mensaje = "Demasiados intentos. Intenta de nuevo en 5 segundos.",
        .segundos = 5}},
      {"tutor estado 429 plain",
       ApiOp::EstadoTutor,
       429,
       "",
       {.outcome = O(SO::DemasiadosIntentos), .mensaje = "api.demasiados_intentos"}},
      {"tutor estado 500",
       ApiOp::EstadoTutor,
       500,
       R"({"error":"db caida"})",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.cp_estado_fallo"}},
      {"tutor estado reset", ApiOp::EstadoTutor, 0, "", {.outcome = O(SO::ErrorConexion), .mensaje = "api.no_conecta"}},
      // Guardian update: passed on as read.
      {"tutor guardar 200",
       ApiOp::ActualizarTutor,
       200,
       R"({"controlParental":{"tieneTutor":true,"nombreTutor":"Ana"}})",
       {.outcome = O(SO::Success), .detalle = "cp:1,Ana,,0"}},
      {"tutor guardar 204 without state", ApiOp::ActualizarTutor, 204, "", {.outcome = O(SO::Success)}},
      {"tutor guardar 401 wrong PIN",
       ApiOp::ActualizarTutor,
       401,
       R"({"intentosRestantes":0})",
       {.outcome = O(SO::PinIncorrecto), .mensaje = "parental.err_pin_incorrecto_ultimo"}},
      {"tutor guardar 404",
       ApiOp::ActualizarTutor,
       404,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.cp_guardar_fallo", .detalle = " sinTutor"}},
      {"tutor guardar 500",
       ApiOp::ActualizarTutor,
       500,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.cp_guardar_fallo"}},
      {"tutor guardar reset",
       ApiOp::ActualizarTutor,
       0,
       "",
       {.outcome = O(SO::ErrorConexion), .mensaje = "api.no_conecta"}},
      // Guardian e-mail resend.
      {"reenviar 202", ApiOp::ReenviarTutor, 202, "", {.outcome = O(SO::Success)}},
      {"reenviar 429",
       ApiOp::ReenviarTutor,
       429,
       "",
       {.outcome = O(SO::DemasiadosIntentos), .mensaje = "api.demasiados_intentos"}},
      {"reenviar 401",
       ApiOp::ReenviarTutor,
       401,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.cp_reenviar_fallo"}},
      {"reenviar 500",
       ApiOp::ReenviarTutor,
       500,
       "",
       {.outcome = O(SO::ErrorServidor), .mensaje = "api.cp_reenviar_fallo"}},
      {"reenviar reset", ApiOp::ReenviarTutor, 0, "", {.outcome = O(SO::ErrorConexion), .mensaje = "api.no_conecta"}},
  };
  // The table is a function-local static, built on the first call and kept until the program ends,
  // so the reference stays valid for the loop.
  return filas;
}

// The rows share one server and one host and run in table order. A row sets its reply, runs the
// operation to its callback and compares the fields one by one, so a failure names the field as
// well as the row.
TEST_F(KemuApiClientTest, AnswersMapToOutcomesPerOperation) {
  for (const Fila& f : Tabla()) {
    SCOPED_TRACE(f.caso);
    const test::ApiRoute route = test::RouteOf(f.op);
    // A row with status 0 still gets a regular 200 here, because 0 is no status a server could
    // send. The reset set below is what the client meets, so the 200 plays no part in the expected
    // result.
    loopback::LoopbackReply reply{
        .status = f.status == 0 ? 200 : f.status, .body = f.body, .contentType = "application/json"};
    if (f.status == 0) reply.fault = loopback::LoopbackFault::Reset;
    // Many rows use the same route, so the reply has to be registered before the run and has to
    // replace the one from the row before.
    api.server.Reply(route.method, route.path, reply);
    const std::optional<Visto> v = Run(f.op);
    // Stops the test here, as the lines below read through the optional.
    ASSERT_TRUE(v.has_value()) << "no callback";
    // Prints the whole Visto on a mismatch, since the message and the details usually tell which
    // branch of the mapping was taken.
    EXPECT_EQ(v->outcome, f.esperado.outcome) << test::ToString(*v);
    // The client delivers translated text, so a key in the row is looked up first. A text that is
    // no key passes through unchanged, which lets both kinds of row share this line.
    EXPECT_EQ(v->mensaje, Texto(f.esperado.mensaje));
    EXPECT_EQ(v->intentos, f.esperado.intentos);
    EXPECT_EQ(v->segundos, f.esperado.segundos);
    EXPECT_EQ(v->emailTutor, f.esperado.emailTutor);
    EXPECT_EQ(v->edadMinima, f.esperado.edadMinima);
    EXPECT_EQ(v->edadMinimaAbsoluta, f.esperado.edadMinimaAbsoluta);
    EXPECT_EQ(v->detalle, f.esperado.detalle);
    // Asked first because the other results leave status at -1. For a SimpleResult the row's own
    // status must come back: 204 for a recovery answered with 204, and 0 when the connection was
    // reset.
    if (test::GivesSimpleResult(f.op)) {
      EXPECT_EQ(v->status, f.status) << "the answer's status, 0 without one";
    }
  }
}

// Nobody listening: every operation fails as a connection error, at once.
TEST_F(KemuApiClientTest, ARefusedPortIsAConnectionErrorForEveryOperation) {
  // The connectivity service has not been driven offline here, so the calls really try to connect.
  // That is why the expected text is "api.no_conecta" and not the "api.sin_conexion" of the
  // offline tests.
  test::RefusedPort refused;
  // Replaces the address the fixture set up. It must happen before the first call, or that call
  // would reach the live server.
  test::ApiWorld::UseBackend("https://127.0.0.1:" + std::to_string(refused.port()));
  for (const ApiOp op : test::kAllApiOps) {
    SCOPED_TRACE(test::NameOf(op));
    const std::optional<Visto> v = Run(op);
    ASSERT_TRUE(v.has_value());
    // The token check has no message and no member named ErrorConexion, so its one comparison is
    // made here and the rest is skipped.
    if (op == ApiOp::ValidateToken) {
      EXPECT_EQ(v->outcome, O(VT::ConnectionError));
      continue;
    }
    // The score upload has its own text when the service is offline, but a refused connection
    // gives it the same text as the others.
    EXPECT_EQ(v->mensaje, UIStrings::Get("api.no_conecta"));
    // Each result's own ErrorConexion member.
    const int expected = op == ApiOp::Login          ? O(LO::ErrorConexion)
                         : op == ApiOp::Registro     ? O(RO::ErrorConexion)
                         : op == ApiOp::VerificarPin ? O(PO::ErrorConexion)
                                                     : O(SO::ErrorConexion);
    EXPECT_EQ(v->outcome, expected);
    // With no HTTP answer there is no status to report, and 0 stands for that.
    if (test::GivesSimpleResult(op)) {
      EXPECT_EQ(v->status, 0);
    }
  }
}

TEST_F(KemuApiClientTest, RequestsCarryTheirMethodPathBearerAndContentType) {
  // The same empty record answers every route. It isn't a useful result for each operation, but it
  // completes the call, and this test looks at the request alone.
  api.server.SetDefaultHandler([](const loopback::RecordedRequest&) { return loopback::LoopbackReply{.body = "{}"}; });
  // Expected headers for one operation and token. The token varies because an empty one is not
  // treated alike by the operations.
  struct Case {
    ApiOp op;
    std::string token;
    std::optional<std::string> authorization;  // none: no header at all
    bool body;
  };
  // Login, registration, recovery and the guardian resend send no Authorization even though a
  // token is at hand. With an empty token the two guardian calls, EstadoTutor and ActualizarTutor,
  // leave the header out, while the other operations tried with one still send a bare "Bearer".
  // Both forms are pinned, so a shared helper for the header must keep the difference.
  const Case cases[] = {
      {ApiOp::Login, "tok", std::nullopt, true},
      {ApiOp::ValidateToken, "tok", "Bearer tok", false},
      {ApiOp::ValidateToken, "", "Bearer", false},
      {ApiOp::Registro, "tok", std::nullopt, true},
      {ApiOp::RecuperarPassword, "tok", std::nullopt, true},
      {ApiOp::EliminarMiCuenta, "tok", "Bearer tok", true},
      {ApiOp::EliminarMiCuenta, "", "Bearer", true},
      {ApiOp::VerificarPin, "", "Bearer", true},
      {ApiOp::PerfilNombre, "tok", "Bearer tok", true},
      {ApiOp::GuardarProgreso, "", "Bearer", true},
      {ApiOp::ObtenerEdificios, "tok", "Bearer tok", false},
      {ApiOp::ObtenerPuntaje, "", "Bearer", false},
      {ApiOp::EstadoTutor, "tok", "Bearer tok", false},
      {ApiOp::EstadoTutor, "", std::nullopt, false},
      {ApiOp::ActualizarTutor, "tok", "Bearer tok", true},
      {ApiOp::ActualizarTutor, "", std::nullopt, true},
      {ApiOp::ReenviarTutor, "tok", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(test::NameOf(c.op)) + " token '" + c.token + "'");
    const std::size_t before = api.server.requests().size();
    ASSERT_TRUE(Run(c.op, c.token).has_value());
    const auto requests = api.server.requests();
    // Exactly one more than before: a retry or a second request would fail here, and so would a
    // call that was answered without being sent.
    ASSERT_EQ(requests.size(), before + 1);
    const loopback::RecordedRequest& r = requests.back();
    // RouteOf is also what the reply tables register under, so this comparison confirms that those
    // replies sit on the routes the client really uses.
    EXPECT_EQ(r.method, test::RouteOf(c.op).method);
    EXPECT_EQ(r.path, test::RouteOf(c.op).path);
    // The path is compared without its query, so parameters added to a request would show up here.
    EXPECT_EQ(r.query, "");
    // Presence is tested apart from the value, because a missing header and an empty one must not
    // count as the same.
    EXPECT_EQ(engine::HasHeader(r.headers, "Authorization"), c.authorization.has_value());
    // The server trims the blank after a bare "Bearer ".
    if (c.authorization) {
      EXPECT_EQ(r.header("Authorization"), *c.authorization);
    }
    // Calls without a body must not announce a content type, so the expected text is empty for
    // them.
    EXPECT_EQ(r.header("Content-Type"), c.body ? "application/json" : "");
    // Compares both ways: a GET with a body fails, and so does a PUT, POST or DELETE without one.
    EXPECT_EQ(!r.body.empty(), c.body) << "DELETE carries its body too";
  }
}

TEST_F(KemuApiClientTest, BodiesAreCompactJsonMembersInOrder) {
  // The answers don't matter here. A reply for every route lets the calls finish while the bodies
  // are compared.
  api.server.SetDefaultHandler([](const loopback::RecordedRequest&) { return loopback::LoopbackReply{.body = "{}"}; });
  using K = KemuApiClient;
  // The routine is made by a function, so it is created when its row runs. The empty braces at the
  // end of the calls are an empty callback.
  struct Case {
    const char* name;
    std::function<engine::Routine()> call;
    const char* body;
  };
  // The rows fix which inputs are dropped, changed or kept. A guardian without PIN leaves out the
  // whole tutor object. A time of -5 is sent as 0, but a score of -2 goes out as it is. An empty
  // genero or PIN is omitted where it is a plain string, whereas ActualizarTutor sends empty
  // strings and omits just the absent optionals. A profile update carries the members its two
  // flags select, whatever the other arguments hold.
  const Case cases[] = {
      {"login", [] { return K::Login("a@b.co", "p", {}); }, R"({"email":"a@b.co","password":"p"})"},
      {"registro without guardian", [] { return K::Registro("N", "e", "p", "2015-04-01", "", {}); },
       R"({"nombre":"N","email":"e","password":"p","fechaNacimiento":"2015-04-01","idiomaPreferido":"es"})"},
      {"registro with guardian and genero",
       [] { return K::Registro("N", "e", "p", "2015-04-01", "f", "Ana", "ana@x", "4321", {}); },
       R"({"nombre":"N","email":"e","password":"p","fechaNacimiento":"2015-04-01",)"
       R"("tutor":{"nombre":"Ana","emailTutor":"ana@x","pin":"4321"},"genero":"f","idiomaPreferido":"es"})"},
      {"registro guardian without PIN is no guardian",
       [] { return K::Registro("N", "e", "p", "2015-04-01", "", "Ana", "ana@x", "", {}); },
       R"({"nombre":"N","email":"e","password":"p","fechaNacimiento":"2015-04-01","idiomaPreferido":"es"})"},
      {"recuperar", [] { return K::RecuperarPassword("e", {}); }, R"({"email":"e"})"},
      {"eliminar", [] { return K::EliminarMiCuenta("t", "p", "", {}); }, R"({"password":"p"})"},
      {"eliminar with PIN", [] { return K::EliminarMiCuenta("t", "p", "1234", {}); },
       R"({"password":"p","pin":"1234"})"},
      {"pin", [] { return K::VerificarPin("t", "1234", {}); }, R"({"pin":"1234"})"},
      {"perfil name", [] { return K::ActualizarMiPerfil("t", "N", "e", "p", true, false, "", {}); },
       R"({"nombre":"N"})"},
      {"perfil e-mail with PIN", [] { return K::ActualizarMiPerfil("t", "N", "e", "p", false, true, "1234", {}); },
       R"({"email":"e","passwordActual":"p","pin":"1234"})"},
      {"perfil both", [] { return K::ActualizarMiPerfil("t", "N", "e", "p", true, true, "", {}); },
       R"({"nombre":"N","email":"e","passwordActual":"p"})"},
      {"progreso, negative time sent as 0", [] { return K::GuardarProgresoMinijuego("t", 3, 70, false, -5, {}); },
       R"({"idEdificio":3,"puntaje":70,"completado":false,"tiempoEmpleado":0})"},
      {"progreso", [] { return K::GuardarProgresoMinijuego("t", 3, -2, true, 41, {}); },
       R"({"idEdificio":3,"puntaje":-2,"completado":true,"tiempoEmpleado":41})"},
      {"tutor: empty strings are members, absent ones are not",
       [] { return K::ActualizarTutor("t", "", std::nullopt, "", "1111", {}); },
       R"({"pinActual":"","emailTutor":"","pinNuevo":"1111"})"},
      {"tutor name only", [] { return K::ActualizarTutor("t", "1234", "Ana", std::nullopt, std::nullopt, {}); },
       R"({"pinActual":"1234","nombre":"Ana"})"},
      {"reenviar", [] { return K::ReenviarTutor("e", {}); }, R"({"email":"e"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as raw text and not as parsed JSON, so the order of the members and the absence of
    // blanks are part of the expectation.
    EXPECT_EQ(BodyOf(c.call()), c.body);
  }
}

// Every string member of `j` (but the fixed language) equals `expected`.
void ExpectEveryTextIs(const nlohmann::json& j, const std::string& expected, int& seen) {
  // Walks the parsed body, so the comparison is made on decoded text and doesn't depend on how a
  // character was escaped.
  for (const auto& [name, value] : j.items()) {
    if (value.is_object()) {
      // Registration nests the guardian in an object of its own. The counter is passed along, so
      // its three texts add to the five outside it.
      ExpectEveryTextIs(value, expected, seen);
    } else if (value.is_string() && name != "idiomaPreferido") {
      EXPECT_EQ(value.get<std::string>(), expected) << name;
      // Counting is what reveals a lost member: one that is missing from the body would otherwise
      // simply not be compared.
      ++seen;
    }
  }
}

TEST_F(KemuApiClientTest, HostileTextsReachTheBackendAsValidJsonIntact) {
  // Replies are needed just so that the calls end; what is examined is the body the server
  // recorded.
  api.server.SetDefaultHandler([](const loopback::RecordedRequest&) { return loopback::LoopbackReply{.body = "{}"}; });
  using K = KemuApiClient;
  // The text given to the client and the text the server must decode. They differ where the input
  // isn't valid UTF-8, as JSON can't carry such bytes.
  struct Hostil {
    std::string text;
    std::string arrives;
  };
  // Texts with control characters or a zero byte are built with an explicit length. Without it
  // "nul\0medio" would end after "nul", while the length 9 covers 3 letters, the zero byte and 5
  // more letters. In the last entry the two invalid bytes each become one replacement character,
  // so nothing is dropped without a trace.
  const Hostil hostiles[] = {
      {"comillas \" y \\ barra \\\"", "comillas \" y \\ barra \\\""},
      {"línea\nnueva\rretorno\ttab", "línea\nnueva\rretorno\ttab"},
      {std::string("\x01\x02\x08\x0c\x1b[2J\x1f\x7f", 9), std::string("\x01\x02\x08\x0c\x1b[2J\x1f\x7f", 9)},
      {std::string("nul\0medio", 9), std::string("nul\0medio", 9)},
      {"ñandú 東京 🚀 \u2028", "ñandú 東京 🚀 \u2028"},
      {"</script>{\"x\":1}", "</script>{\"x\":1}"},
      {"no utf8 \xff\xc3", "no utf8 \xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Hostil& h : hostiles) {
    // PrintToString escapes the control characters, so a failing entry can be read in the test
    // output.
    SCOPED_TRACE(testing::PrintToString(h.text));
    const std::string& s = h.text;
    // Each call with the hostile text in every string it sends, and how many
    // string members its body has.
    std::vector<std::pair<engine::Routine, int>> calls;
    // Both arguments reach the body, hence 2. The number has to be changed when a call gains or
    // loses a text member.
    calls.emplace_back(K::Login(s, s, {}), 2);
    // Five texts at the top level and three in the guardian object make 8. The preferred language
    // is sent too but has a fixed value, so it isn't counted.
    calls.emplace_back(K::Registro(s, s, s, s, s, s, s, s, {}), 8);
    calls.emplace_back(K::RecuperarPassword(s, {}), 1);
    // The token travels in a header and not in the body, so it stays a plain "t" here and in the
    // other calls that take one.
    calls.emplace_back(K::EliminarMiCuenta("t", s, s, {}), 2);
    calls.emplace_back(K::VerificarPin("t", s, {}), 1);
    // Both flags are set so that name, e-mail, current password and PIN are all in the same body,
    // which gives 4.
    calls.emplace_back(K::ActualizarMiPerfil("t", s, s, s, true, true, s, {}), 4);
    calls.emplace_back(K::ActualizarTutor("t", s, s, s, s, {}), 4);
    calls.emplace_back(K::ReenviarTutor(s, {}), 1);
    for (auto& [call, members] : calls) {
      const std::string body = BodyOf(std::move(call));
      // With exceptions turned off a parse error gives a discarded value. The parser refuses raw
      // control characters, invalid UTF-8 and trailing text, so a text that broke out of its
      // string would be noticed here.
      const nlohmann::json strict = nlohmann::json::parse(body, nullptr, false);
      ASSERT_FALSE(strict.is_discarded()) << "not valid JSON: " << testing::PrintToString(body);
      int seen = 0;
      ExpectEveryTextIs(strict, h.arrives, seen);
      // The texts were compared one by one inside the walk; this confirms that the expected number
      // of them was there.
      EXPECT_EQ(seen, members) << body;
    }
  }
  EXPECT_EQ(K::EscapeJson(""), "");
  EXPECT_EQ(K::EscapeJson("a\"b\\c\nd\re\tf\x01"), "a\\\"b\\\\c\\nd\\re\\tf\\u0001");
}

TEST_F(KemuApiClientTest, ARedirectIsAnsweredNotFollowed) {
  api.server.Reply("GET", "/api/edificios", {.status = 302, .headers = {{"Location", api.server.url("/api/otra")}}});
  // The target would answer with an empty array, which this operation reads as a success.
  // Following the redirect would therefore change the outcome as well as the number of requests.
  api.server.Reply("GET", "/api/otra", {.body = "[]"});
  const std::optional<Visto> v = Run(ApiOp::ObtenerEdificios);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->outcome, O(SO::ErrorServidor));
  // Asserted before the element is read. One entry means that the second address was not
  // contacted.
  ASSERT_EQ(api.server.requests().size(), 1u);
  EXPECT_EQ(api.server.requests()[0].path, "/api/edificios");
}

TEST_F(KemuApiClientTest, TheBackendIsTrustedOnlyThroughItsCaFile) {
  // The same login runs twice against the same reply, with a different CA file setting each time,
  // so the change in outcome can come from nothing else.
  api.server.Reply("POST", "/api/auth/login", {.body = R"({"token":"t"})"});
  // Starts capturing before the first attempt, so the warning about the failed connection is seen.
  engine::LogCapture log;
  KemuBackendSettings::SetCaFile("");
  const std::optional<Visto> refused = Run(ApiOp::Login);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->outcome, O(LO::ErrorConexion));
  EXPECT_EQ(refused->mensaje, UIStrings::Get("api.no_conecta"));
  // The certificate is checked during the TLS handshake, before HTTP data is sent, so the e-mail
  // and password don't leave the client when the check fails.
  EXPECT_TRUE(api.server.requests().empty()) << "nothing was sent to an untrusted peer";
  // Exactly one warning. The 0 is the missing HTTP status, and the text tells a failed handshake
  // from a plain connection failure.
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[KemuApiClient] 0 secure connection failed"), 1);

  // Nothing is rebuilt between the two runs, so the setting has to take effect on the next
  // request. A client that kept the first setting would fail the second login.
  KemuBackendSettings::SetCaFile(test::LoopbackCaFile());
  const std::optional<Visto> trusted = Run(ApiOp::Login);
  ASSERT_TRUE(trusted.has_value());
  EXPECT_EQ(trusted->outcome, O(LO::Success));
}

// The component that runs the call goes (or stops it) while the server holds
// the answer: the callback never runs and the transfer is hung up.
TEST_F(KemuApiClientTest, AnOwnerGoneMidRequestHangsUpAndNeverCallsBack) {
  // A stalled reply keeps the request open, which leaves time to take the owner away while the
  // answer is still due.
  api.server.Reply("POST", "/api/auth/tutor/reenviar", {.fault = loopback::LoopbackFault::Stall});
  struct Case {
    const char* name;
    // Receives the handle because the first case stops the routine itself; the other two ignore it
    // and act on the object that hosts it.
    std::function<void(engine::RoutineHandle&)> leave;
  };
  // Destroying the object has to stay the last case, since the loop looks at the same object at
  // the start of each round and can't use it afterwards.
  const Case cases[] = {
      {"routine stopped", [](engine::RoutineHandle& h) { h.Stop(); }},
      {"object deactivated", [this](engine::RoutineHandle&) { api.object->SetActive(false); }},
      {"object destroyed", [this](engine::RoutineHandle&) { api.world.engine().Destroy(api.object); }},
  };
  // Counts the finished rounds. The server's totals are cumulative, so the cases wait for 1, 2 and
  // 3 requests, and for as many hang-ups.
  int hangUps = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The deactivated case leaves the object inactive, and the next one needs an active host for
    // its routine.
    if (!api.object->activeSelf()) api.object->SetActive(true);
    int calls = 0;
    engine::RoutineHandle handle =
        api.host->StartRoutine(KemuApiClient::ReenviarTutor("e@example.org", [&](const SimpleResult&) { ++calls; }));
    // The owner must go after the server has the request. Leaving earlier would test a call that
    // was not yet sent.
    ASSERT_TRUE(api.server.WaitForRequests(static_cast<std::size_t>(hangUps + 1), std::chrono::seconds(5)));
    api.world.Step();
    c.leave(handle);
    // One step after leaving lets the engine carry out the removal before the handle is checked.
    api.world.Step();
    EXPECT_FALSE(handle.IsRunning());
    // The counter goes up here, so the wait is for one more hang-up than in the round before.
    // Stopping the routine must also close the transfer, not merely ignore its answer.
    EXPECT_TRUE(api.server.WaitForHangUps(++hangUps, std::chrono::seconds(5))) << "the server sees the hang-up";
    // A few more steps, so that a late callback would have its chance before the count is compared
    // with 0.
    for (int i = 0; i < 5; ++i) api.world.Step();
    EXPECT_EQ(calls, 0);
  }
  // No transfer from the three rounds is left in the shared client, so abandoned calls don't pile
  // up there.
  EXPECT_EQ(engine::HttpClient::Shared().pendingCount(), 0u);
}

TEST_F(KemuApiClientTest, TheCallbackRunsOnceInTheFrameTheAnswerArrives) {
  api.server.Reply("GET", "/api/progreso-minijuego", {.body = R"({"puntajeAcumulado":7})"});
  // The count is needed besides the check inside the callback, which would pass unnoticed if the
  // callback did not run.
  int calls = 0;
  api.host->StartRoutine(KemuApiClient::ObtenerPuntajeAcumulado("t", [&](const PuntajeResult& r) {
    ++calls;
    EXPECT_EQ(r.puntajeAcumulado, 7);
  }));
  // Starting the routine sends the request but must not deliver. The server's answer is picked up
  // in a later frame, unlike the immediate failures that call back at the start.
  EXPECT_EQ(calls, 0) << "sent, not answered, at the start";
  api.Frame();
  EXPECT_EQ(calls, 1);
  // Five more frames show that a finished call isn't delivered again.
  for (int i = 0; i < 5; ++i) api.Frame();
  EXPECT_EQ(calls, 1);

  // Without a callback the call still runs to its end.
  engine::RoutineHandle silent = api.host->StartRoutine(KemuApiClient::ObtenerPuntajeAcumulado("t", {}));
  api.Frame();
  // With an empty callback there is nothing else to observe, so the end of the call is read from
  // its handle.
  EXPECT_FALSE(silent.IsRunning());
  // One request per call: the second was really sent, not skipped because nobody was listening for
  // its result.
  EXPECT_EQ(api.server.requests().size(), 2u);
}

}  // namespace
}  // namespace kemu
