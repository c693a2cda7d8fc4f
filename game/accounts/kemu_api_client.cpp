// The backend operations. Each is one call of Operacion: the immediate
// result it may give at its first step (offline, or a request that cannot be
// valid), the request it sends otherwise, and how its answer is read. Bodies
// are built in kemu_api_bodies.cpp, answers read in kemu_api_answers*.cpp.
#include "game/accounts/kemu_api_client.h"

#include <type_traits>
#include <utility>

#include "engine/net/http_response.h"
#include "game/accounts/kemu_api_answers.h"
#include "game/accounts/kemu_api_bodies.h"
#include "game/accounts/kemu_api_sender.h"

namespace kemu {
namespace {

using api::Portador;
using engine::HttpResponse;

// Gives a result that ends the operation unsent, or no value to let the request go out.
template <typename R>
using Inmediato = std::function<std::optional<R>()>;
using Construccion = std::function<api::Peticion()>;
// Turns the filled answer, a transfer failure included, into the operation's result.
template <typename R>
using Lectura = std::function<R(const HttpResponse&)>;

// Start -> immediate result -> callback, end; or start -> build and send the
// request -> wait for the answer (or the time-out) -> read -> callback ->
// release, end. Stopped while waiting, it ends without calling back and the
// sender aborts the exchange. Everything is decided at the start, not when
// the routine is made: the connectivity verdict, the backend's address.
template <typename R, typename F>
engine::Routine Operacion(Inmediato<R> inmediato, Construccion construir, Lectura<R> leer, F alTerminar) {
  // The four arguments are taken by value so that the coroutine's frame owns them: the client
  // method that made this routine returns before the answer arrives, and references to its locals
  // would dangle.
  std::optional<R> resultado = inmediato();
  if (!resultado) {
    // Lives in the coroutine's frame across the wait, so the sender has somewhere to put the
    // answer until leer reads it.
    HttpResponse respuesta;
    // construir runs just here, so an operation that ends offline never builds a body with a
    // password or PIN in it.
    co_await api::Enviar(api::ConstruirPeticion(construir()), respuesta);
    resultado = leer(respuesta);
  }
  // By now resultado holds a value on both paths. An empty callback is skipped; the request has
  // been made all the same.
  if (alTerminar) alTerminar(*resultado);
}

// No value means there is a connection and the request may go. SinConexion is asked at each call,
// so the moment of the call matters.
template <typename R>
std::optional<R> SiSinConexion(std::string_view key) {
  if (!api::SinConexion()) return std::nullopt;
  // ValidateTokenOutcome is a plain outcome without the mensajeError that SinEnviar fills, so it
  // needs its own branch, and if constexpr keeps the other one from being instantiated for it.
  // Offline gives the same ConnectionError as an unanswered request.
  if constexpr (std::is_same_v<R, ValidateTokenOutcome>) {
    return ValidateTokenOutcome::ConnectionError;
  } else {
    return api::SinEnviar<R>(key);
  }
}

// The immediate result of most operations: offline, "api.sin_conexion".
template <typename R>
Inmediato<R> SoloSinConexion() {
  // Returns a function and not a verdict: Operacion calls it when the routine starts, so a
  // connection lost since the routine was made is noticed.
  return [] { return SiSinConexion<R>("api.sin_conexion"); };
}

// Goes into mensajeError as it stands, without a key or the message table.
constexpr const char* kSinIdDeBackend =
    "Este edificio no tiene un ID de backend configurado (BuildingDefinition.idEdificioBackend); el puntaje no se "
    "guardo en el servidor.";

}  // namespace

// The password is needed twice, to build the body and to keep it out of the log when the answer is
// read. construir therefore copies it and leer, made second, takes it by move; the other way
// round, the body would be built from a moved-from string.
engine::Routine KemuApiClient::Login(std::string email, std::string password, Callback<LoginResult> onComplete) {
  Construccion construir = [email = std::move(email), password] {
    return api::Peticion{.metodo = "POST", .ruta = "/auth/login", .json = api::CuerpoLogin(email, password)};
  };
  Lectura<LoginResult> leer = [password = std::move(password)](const HttpResponse& r) {
    // The list holds views into the captured password, which lives in leer for the whole call.
    return api::RespuestaLogin(r, {password});
  };
  return Operacion(SoloSinConexion<LoginResult>(), std::move(construir), std::move(leer), std::move(onComplete));
}

// Tries the token on a GET that carries it: the status is the whole answer and the body of /rutas
// is not read. The time-out is 10 seconds.
engine::Routine KemuApiClient::ValidateToken(std::string token, std::function<void(ValidateTokenOutcome)> onComplete) {
  Construccion construir = [token = std::move(token)] {
    return api::Peticion{
        .metodo = "GET", .ruta = "/rutas", .portador = Portador::Siempre, .token = token, .timeoutSec = 10};
  };
  // R is named here because api::RespuestaValidateToken is a plain function, from which Lectura<R>
  // cannot be deduced. Calls that pass a ready Lectura, as Login does, leave it out.
  return Operacion<ValidateTokenOutcome>(SoloSinConexion<ValidateTokenOutcome>(), std::move(construir),
                                         api::RespuestaValidateToken, std::move(onComplete));
}

engine::Routine KemuApiClient::Registro(std::string nombre, std::string email, std::string password,
                                        std::string fechaNacimientoIso, std::string genero,
                                        Callback<RegistroResult> onComplete) {
  // The three empty strings stand for no guardian: with tutorPin empty, CuerpoRegistro leaves the
  // tutor object out.
  return Registro(std::move(nombre), std::move(email), std::move(password), std::move(fechaNacimientoIso),
                  std::move(genero), "", "", "", std::move(onComplete));
}

engine::Routine KemuApiClient::Registro(std::string nombre, std::string email, std::string password,
                                        std::string fechaNacimientoIso, std::string genero, std::string tutorNombre,
                                        std::string tutorEmail, std::string tutorPin,
                                        Callback<RegistroResult> onComplete) {
  Construccion construir = [nombre = std::move(nombre), email = std::move(email), password = std::move(password),
                            fecha = std::move(fechaNacimientoIso), genero = std::move(genero),
                            tutorNombre = std::move(tutorNombre), tutorEmail = std::move(tutorEmail),
                            tutorPin = std::move(tutorPin)] {
    // DatosRegistro holds views, so it is made inside the lambda, over the captured strings. Made
    // outside, it would point at parameters that are moved from or gone when the request is built.
    const api::DatosRegistro datos{nombre, email, password, fecha, genero, tutorNombre, tutorEmail, tutorPin};
    return api::Peticion{.metodo = "POST", .ruta = "/auth/registro", .json = api::CuerpoRegistro(datos)};
  };
  return Operacion<RegistroResult>(SoloSinConexion<RegistroResult>(), std::move(construir), api::RespuestaRegistro,
                                   std::move(onComplete));
}

engine::Routine KemuApiClient::RecuperarPassword(std::string email, Callback<SimpleResult> onComplete) {
  Construccion construir = [email = std::move(email)] {
    return api::Peticion{.metodo = "POST", .ruta = "/auth/recuperar", .json = api::CuerpoUnCampo("email", email)};
  };
  return Operacion<SimpleResult>(SoloSinConexion<SimpleResult>(), std::move(construir), api::RespuestaRecuperarPassword,
                                 std::move(onComplete));
}

engine::Routine KemuApiClient::EliminarMiCuenta(std::string token, std::string password, std::string pin,
                                                Callback<SimpleResult> onComplete) {
  Construccion construir = [token = std::move(token), password = std::move(password), pin = std::move(pin)] {
    // This DELETE carries a body: the token goes in the bearer header, while the password, and the
    // PIN when there is one, travel as JSON.
    return api::Peticion{.metodo = "DELETE",
                         .ruta = "/auth/mi-cuenta",
                         .portador = Portador::Siempre,
                         .token = token,
                         .json = api::CuerpoEliminarCuenta(password, pin),
                         .timeoutSec = 15};
  };
  return Operacion<SimpleResult>(SoloSinConexion<SimpleResult>(), std::move(construir), api::RespuestaEliminarMiCuenta,
                                 std::move(onComplete));
}

// The token goes along with the PIN, so a 401 can mean that either was refused;
// RespuestaVerificarPin tells them apart by the body.
engine::Routine KemuApiClient::VerificarPin(std::string token, std::string pin, Callback<PinResult> onComplete) {
  Construccion construir = [token = std::move(token), pin = std::move(pin)] {
    return api::Peticion{.metodo = "POST",
                         .ruta = "/auth/verificar-pin",
                         .portador = Portador::Siempre,
                         .token = token,
                         .json = api::CuerpoUnCampo("pin", pin)};
  };
  return Operacion<PinResult>(SoloSinConexion<PinResult>(), std::move(construir), api::RespuestaVerificarPin,
                              std::move(onComplete));
}

// The two flags say what changed; nombre and email are not compared with anything here. The flags
// matter in all three steps: whether to send at all, which members the body gets, and how a 401 is
// read.
engine::Routine KemuApiClient::ActualizarMiPerfil(std::string token, std::string nombre, std::string email,
                                                  std::string passwordActual, bool cambioNombre, bool cambioEmail,
                                                  std::string pin, Callback<ActualizarPerfilResult> onComplete) {
  // Offline comes first: with no connection, "nothing changed" is not the news.
  Inmediato<ActualizarPerfilResult> inmediato = [sinCambios = !cambioNombre &&
                                                              !cambioEmail]() -> std::optional<ActualizarPerfilResult> {
    if (auto offline = SiSinConexion<ActualizarPerfilResult>("api.sin_conexion")) return offline;
    // Past this point at least one flag is set, which is what CuerpoPerfil needs to return a body.
    if (!sinCambios) return std::nullopt;
    ActualizarPerfilResult r = api::SinEnviar<ActualizarPerfilResult>("api.sin_cambios");
    // SinEnviar starts the result as ErrorConexion; without this line an unchanged form would look
    // like a lost connection.
    r.outcome = SimpleOutcome::ErrorServidor;
    return r;
  };
  Construccion construir = [token = std::move(token), nombre = std::move(nombre), email = std::move(email),
                            passwordActual = std::move(passwordActual), cambioNombre, cambioEmail,
                            pin = std::move(pin)] {
    return api::Peticion{.metodo = "PUT",
                         .ruta = "/auth/mi-cuenta",
                         .portador = Portador::Siempre,
                         .token = token,
                         .json = api::CuerpoPerfil(nombre, email, passwordActual, cambioNombre, cambioEmail, pin),
                         .timeoutSec = 15};
  };
  // The reader needs the flag because a 401 that is not about the PIN has two meanings: an expired
  // session after a name change, a wrong current password after an e-mail change.
  Lectura<ActualizarPerfilResult> leer = [cambioEmail](const HttpResponse& r) {
    return api::RespuestaActualizarPerfil(r, cambioEmail);
  };
  return Operacion(std::move(inmediato), std::move(construir), std::move(leer), std::move(onComplete));
}

engine::Routine KemuApiClient::GuardarProgresoMinijuego(std::string token, std::int32_t idEdificio,
                                                        std::int32_t puntaje, bool completado,
                                                        std::int32_t tiempoEmpleadoSegundos,
                                                        Callback<SimpleResult> onComplete) {
  // The missing id comes first: no connection will ever make this score storable.
  Inmediato<SimpleResult> inmediato = [idEdificio]() -> std::optional<SimpleResult> {
    // An id of 7 goes on to the connection check, which has its own message about the score; 0 or
    // -1 falls through and is refused unsent, online or not.
    if (idEdificio > 0) return SiSinConexion<SimpleResult>("api.puntaje_sin_conexion");
    SimpleResult r;
    // Set by hand because the record starts as ErrorConexion, which would blame the connection for
    // a missing id.
    r.outcome = SimpleOutcome::ErrorServidor;
    r.mensajeError = kSinIdDeBackend;
    return r;
  };
  // The time is passed on raw; CuerpoProgreso raises a negative one to 0.
  Construccion construir = [token = std::move(token), idEdificio, puntaje, completado, tiempoEmpleadoSegundos] {
    return api::Peticion{.metodo = "PUT",
                         .ruta = "/progreso-minijuego",
                         .portador = Portador::Siempre,
                         .token = token,
                         .json = api::CuerpoProgreso(idEdificio, puntaje, completado, tiempoEmpleadoSegundos)};
  };
  return Operacion<SimpleResult>(std::move(inmediato), std::move(construir), api::RespuestaGuardarProgreso,
                                 std::move(onComplete));
}

engine::Routine KemuApiClient::ObtenerEdificios(std::string token, Callback<EdificiosResult> onComplete) {
  Construccion construir = [token = std::move(token)] {
    return api::Peticion{.metodo = "GET", .ruta = "/edificios", .portador = Portador::Siempre, .token = token};
  };
  return Operacion<EdificiosResult>(SoloSinConexion<EdificiosResult>(), std::move(construir), api::RespuestaEdificios,
                                    std::move(onComplete));
}

engine::Routine KemuApiClient::ObtenerPuntajeAcumulado(std::string token, Callback<PuntajeResult> onComplete) {
  Construccion construir = [token = std::move(token)] {
    // Same path as GuardarProgresoMinijuego: PUT stores a result there, GET reads the progress
    // back.
    return api::Peticion{.metodo = "GET", .ruta = "/progreso-minijuego", .portador = Portador::Siempre, .token = token};
  };
  return Operacion<PuntajeResult>(SoloSinConexion<PuntajeResult>(), std::move(construir), api::RespuestaPuntaje,
                                  std::move(onComplete));
}

// The guardian operations send the bearer header only with a token: the
// guardian's own screens may run before any sign-in.
engine::Routine KemuApiClient::EstadoTutor(std::string token, Callback<ParentalResult> onComplete) {
  // Copies the token, because leer takes it by move just below and both need it.
  Construccion construir = [token] {
    return api::Peticion{.metodo = "GET", .ruta = "/auth/tutor/estado", .portador = Portador::ConToken, .token = token};
  };
  Lectura<ParentalResult> leer = [token = std::move(token)](const HttpResponse& r) {
    // Listed as a secret, so that a server text quoting the token does not carry it into the log.
    return api::RespuestaEstadoTutor(r, {token});
  };
  return Operacion(SoloSinConexion<ParentalResult>(), std::move(construir), std::move(leer), std::move(onComplete));
}

engine::Routine KemuApiClient::ActualizarTutor(std::string token, std::string pinActual,
                                               std::optional<std::string> nombre, std::optional<std::string> emailTutor,
                                               std::optional<std::string> pinNuevo,
                                               Callback<ParentalResult> onComplete) {
  // Made before construir because it copies what that one moves. In the other order these strings
  // would already be moved from, and the real token and PINs would be missing from the list of
  // texts to keep out of the log. Both PINs are listed, since the server might quote either;
  // value_or supplies a string when no new PIN was given.
  Lectura<ParentalResult> leer = [token, pinActual, pinNuevo = pinNuevo.value_or("")](const HttpResponse& r) {
    return api::RespuestaActualizarTutor(r, {token, pinActual, pinNuevo});
  };
  Construccion construir = [token = std::move(token), pinActual = std::move(pinActual), nombre = std::move(nombre),
                            emailTutor = std::move(emailTutor), pinNuevo = std::move(pinNuevo)] {
    // An absent nombre, emailTutor or pinNuevo stays out of the body, while pinActual is sent in
    // each case.
    return api::Peticion{.metodo = "PUT",
                         .ruta = "/auth/tutor",
                         .portador = Portador::ConToken,
                         .token = token,
                         .json = api::CuerpoTutor(pinActual, nombre, emailTutor, pinNuevo),
                         .timeoutSec = 15};
  };
  return Operacion(SoloSinConexion<ParentalResult>(), std::move(construir), std::move(leer), std::move(onComplete));
}

engine::Routine KemuApiClient::ReenviarTutor(std::string emailJugador, Callback<SimpleResult> onComplete) {
  Construccion construir = [email = std::move(emailJugador)] {
    // No token is set: the e-mail in the body is all that identifies the account.
    return api::Peticion{.metodo = "POST", .ruta = "/auth/tutor/reenviar", .json = api::CuerpoUnCampo("email", email)};
  };
  return Operacion<SimpleResult>(SoloSinConexion<SimpleResult>(), std::move(construir), api::RespuestaReenviarTutor,
                                 std::move(onComplete));
}

}  // namespace kemu
