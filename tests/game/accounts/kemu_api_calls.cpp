/*
 * Turns an ApiOp into a running client call and its typed result into a plain Visto that tests can
 * compare. StartApiOp wraps the test's observer in a generic callback. When the client delivers a
 * result, its type selects a Ver overload, and the Visto built there goes to the observer. RouteOf
 * names the method and path of the same operation, so a test registers the server's reply under
 * that route first and starts the routine afterwards. Nothing is kept between calls.
 */
#include "tests/game/accounts/kemu_api_calls.h"

#include <utility>

#include "game/accounts/kemu_api_client.h"

namespace kemu::test {
namespace {

// The result types have their own outcome enums, so equal numbers can mean different things: read
// the integer together with the ApiOp it came from.
template <typename E>
int N(E e) {
  return static_cast<int>(e);
}

// Keeps missing data apart from data with an empty token: the first gives "", the second "token=".
// The table rows for a null body and for a record without token depend on this.
std::string Datos(const std::optional<LoginResponse>& data) { return data ? "token=" + data->token : ""; }

// Fields not named here keep Visto's defaults. Designated initializers must follow the declaration
// order in Visto, so reordering its members breaks these overloads.
Visto Ver(const LoginResult& r) {
  return {.outcome = N(r.outcome), .mensaje = r.mensajeError, .emailTutor = r.emailTutor, .detalle = Datos(r.data)};
}
Visto Ver(ValidateTokenOutcome o) { return {.outcome = N(o)}; }
Visto Ver(const RegistroResult& r) {
  return {.outcome = N(r.outcome),
          .mensaje = r.mensajeError,
          .emailTutor = r.emailTutor,
          .edadMinima = r.edadMinima,
          .edadMinimaAbsoluta = r.edadMinimaAbsoluta,
          .detalle = Datos(r.data)};
}
// The one overload that fills status. For the other result types it stays at -1, which is why
// tests ask GivesSimpleResult before comparing it.
Visto Ver(const SimpleResult& r) {
  return {.outcome = N(r.outcome),
          .mensaje = r.mensajeError,
          .intentos = r.intentosRestantes,
          .segundos = r.reintentarEnSegundos,
          .status = r.status};
}
Visto Ver(const PinResult& r) {
  return {.outcome = N(r.outcome),
          .mensaje = r.mensajeError,
          .intentos = r.intentosRestantes,
          .segundos = r.reintentarEnSegundos};
}
Visto Ver(const ActualizarPerfilResult& r) {
  Visto v{.outcome = N(r.outcome),
          .mensaje = r.mensajeError,
          .intentos = r.intentosRestantes,
          .segundos = r.reintentarEnSegundos};
  // A record with nothing set leaves detalle empty. The flags print as 0 or 1, so a changed name
  // with the text "listo" gives "nombre=1 correo=0 mensaje=listo".
  if (r.nombreActualizado || r.correoPendienteDeConfirmar || !r.mensaje.empty())
    v.detalle = "nombre=" + std::to_string(r.nombreActualizado) +
                " correo=" + std::to_string(r.correoPendienteDeConfirmar) + " mensaje=" + r.mensaje;
  return v;
}
Visto Ver(const EdificiosResult& r) {
  Visto v{.outcome = N(r.outcome), .mensaje = r.mensajeError};
  // No list at all leaves detalle empty, while an empty list goes on to give "[]".
  if (!r.edificios) return v;
  v.detalle = "[";
  // The opening bracket already counts as one character, so the comma starts with the second
  // building: "[1:Palacio" and then ",2:Catedral".
  for (const EdificioDTO& e : *r.edificios)
    v.detalle += (v.detalle.size() > 1 ? "," : "") + std::to_string(e.idEdificio) + ":" + e.nombre;
  v.detalle += "]";
  return v;
}
Visto Ver(const PuntajeResult& r) {
  // A total of 0 is left out, so the outcome alone tells a real zero from a failed read.
  return {.outcome = N(r.outcome),
          .mensaje = r.mensajeError,
          .detalle = r.puntajeAcumulado != 0 ? "total=" + std::to_string(r.puntajeAcumulado) : ""};
}
Visto Ver(const ParentalResult& r) {
  Visto v{.outcome = N(r.outcome),
          .mensaje = r.mensajeError,
          .intentos = r.intentosRestantes,
          .segundos = r.reintentarEnSegundos};
  if (const auto& cp = r.controlParental)
    v.detalle = "cp:" + std::to_string(cp->tieneTutor) + "," + cp->nombreTutor + "," + cp->emailTutor + "," +
                std::to_string(cp->pinRequerido);
  // Appended even when there is no state, so a result with just this flag reads " sinTutor" with
  // its leading blank.
  if (r.sinTutor) v.detalle += " sinTutor";
  return v;
}

}  // namespace

ApiRoute RouteOf(ApiOp op) {
  switch (op) {
    case ApiOp::Login:
      return {"POST", "/api/auth/login"};
    case ApiOp::ValidateToken:
      return {"GET", "/api/rutas"};
    case ApiOp::Registro:
      return {"POST", "/api/auth/registro"};
    case ApiOp::RecuperarPassword:
      return {"POST", "/api/auth/recuperar"};
    case ApiOp::EliminarMiCuenta:
      return {"DELETE", "/api/auth/mi-cuenta"};
    case ApiOp::VerificarPin:
      return {"POST", "/api/auth/verificar-pin"};
    case ApiOp::PerfilNombre:
    case ApiOp::PerfilEmail:
      return {"PUT", "/api/auth/mi-cuenta"};
    case ApiOp::GuardarProgreso:
      return {"PUT", "/api/progreso-minijuego"};
    case ApiOp::ObtenerEdificios:
      return {"GET", "/api/edificios"};
    case ApiOp::ObtenerPuntaje:
      return {"GET", "/api/progreso-minijuego"};
    case ApiOp::EstadoTutor:
      return {"GET", "/api/auth/tutor/estado"};
    case ApiOp::ActualizarTutor:
      return {"PUT", "/api/auth/tutor"};
    case ApiOp::ReenviarTutor:
      return {"POST", "/api/auth/tutor/reenviar"};
  }
  return {"", ""};
}

const char* NameOf(ApiOp op) {
  // Indexed by the enumerator's value, so the order must match ApiOp: PerfilNombre is 6 and finds
  // kNames[6]. A new operation needs its name at the same position.
  constexpr const char* kNames[] = {
      "Login",          "ValidateToken", "Registro",        "RecuperarPassword", "EliminarMiCuenta",
      "VerificarPin",   "PerfilNombre",  "PerfilEmail",     "GuardarProgreso",   "ObtenerEdificios",
      "ObtenerPuntaje", "EstadoTutor",   "ActualizarTutor", "ReenviarTutor"};
  return kNames[static_cast<int>(op)];
}

bool GivesSimpleResult(ApiOp op) {
  return op == ApiOp::RecuperarPassword || op == ApiOp::EliminarMiCuenta || op == ApiOp::GuardarProgreso ||
         op == ApiOp::ReenviarTutor;
}

std::string ToString(const Visto& v) {
  return "{outcome " + std::to_string(v.outcome) + ", \"" + v.mensaje + "\", intentos " + std::to_string(v.intentos) +
         ", segundos " + std::to_string(v.segundos) + ", emailTutor \"" + v.emailTutor + "\", edad " +
         std::to_string(v.edadMinima) + "/" + std::to_string(v.edadMinimaAbsoluta) + ", \"" + v.detalle + "\"}";
}

engine::Routine StartApiOp(ApiOp op, std::function<void(const Visto&)> ver, const std::string& token) {
  // The callback owns the observer, so it can outlive this function. Whatever the observer
  // captured by reference must live until the routine has ended.
  auto cb = [ver = std::move(ver)](const auto& r) { ver(Ver(r)); };
  switch (op) {
    case ApiOp::Login:
      return KemuApiClient::Login("nina@example.org", "pw-secreta", cb);
    case ApiOp::ValidateToken:
      return KemuApiClient::ValidateToken(token, cb);
    case ApiOp::Registro:
      return KemuApiClient::Registro("Nina", "nina@example.org", "pw-secreta", "2015-04-01", "f", "Ana",
                                     "ana@example.org", "4321", cb);
    case ApiOp::RecuperarPassword:
      return KemuApiClient::RecuperarPassword("nina@example.org", cb);
    case ApiOp::EliminarMiCuenta:
      return KemuApiClient::EliminarMiCuenta(token, "pw-secreta", "4321", cb);
    case ApiOp::VerificarPin:
      return KemuApiClient::VerificarPin(token, "4321", cb);
    case ApiOp::PerfilNombre:
      return KemuApiClient::ActualizarMiPerfil(token, "Nina", "", "", true, false, "", cb);
    case ApiOp::PerfilEmail:
      return KemuApiClient::ActualizarMiPerfil(token, "", "nueva@example.org", "pw-secreta", false, true, "4321", cb);
    case ApiOp::GuardarProgreso:
      // The building id must be above 0, or the client answers at once without a request.
      return KemuApiClient::GuardarProgresoMinijuego(token, 2, 150, true, 95, cb);
    case ApiOp::ObtenerEdificios:
      return KemuApiClient::ObtenerEdificios(token, cb);
    case ApiOp::ObtenerPuntaje:
      return KemuApiClient::ObtenerPuntajeAcumulado(token, cb);
    case ApiOp::EstadoTutor:
      return KemuApiClient::EstadoTutor(token, cb);
    case ApiOp::ActualizarTutor:
      // The absent e-mail stays out of the request body, unlike an empty string, which would be
      // sent as a member.
      return KemuApiClient::ActualizarTutor(token, "4321", "Ana", std::nullopt, "9876", cb);
    case ApiOp::ReenviarTutor:
      return KemuApiClient::ReenviarTutor("nina@example.org", cb);
  }
  return {};
}

}  // namespace kemu::test
