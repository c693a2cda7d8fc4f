// A backend answer as every operation of the backend client reads it: the
// status and the body go through each operation's mapping, the error and
// guardian-state readers and the building-list wrap. The input is the status
// on the first line ("403"; 0 is a transfer failure), then the body; without
// a first line of digits the whole input is a 200's body.

#include <string>
#include <string_view>

#include "engine/base/log.h"
#include "fuzz/fuzz_support.h"
#include "game/accounts/kemu_api_answers.h"

namespace {

constexpr std::string_view kSecreto = "S3cr3t-fuzz";

engine::HttpResponse ReadAnswer(std::string_view input) {
  engine::HttpResponse r;
  r.outcome = engine::HttpOutcome::Ok;
  r.status = 200;
  const std::size_t lineEnd = input.find('\n');
  const std::string_view first = input.substr(0, lineEnd);
  if (lineEnd != std::string_view::npos && !first.empty() && first.size() <= 3 &&
      first.find_first_not_of("0123456789") == std::string_view::npos) {
    r.status = std::stoi(std::string(first));
    input.remove_prefix(lineEnd + 1);
  }
  if (r.status == 0) {
    r.outcome = engine::HttpOutcome::ConnectionFailed;
    r.error = "connection failed: refused";
  } else if (!r.succeeded()) {
    r.reason = std::string("Bad ") + std::string(kSecreto) + "\nforged";  // the server's text never reaches a log line
  }
  r.body = std::string(input);
  return r;
}

// Every failure has a text to show; a success has none.
template <typename R>
void RequireMessageOnFailure(const R& r) {
  fuzzing::Require(r.Ok() == r.mensajeError.empty(), "a failure carries a message, a success none");
}

void CheckLogLine(engine::LogLevel, std::string_view line) {
  fuzzing::Require(line.find('\n') == std::string_view::npos, "a log line stays on one line");
  fuzzing::Require(line.find(kSecreto) == std::string_view::npos, "a secret the request sent is never logged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool sinkSet = (engine::Log::SetSink(CheckLogLine), true);
  (void)sinkSet;
  using namespace kemu;
  const engine::HttpResponse r = ReadAnswer(fuzzing::AsText(data, size));
  const api::Secretos secretos = {kSecreto};

  const LoginResult login = api::RespuestaLogin(r, secretos);
  fuzzing::Require(login.mensajeError.empty() == (login.outcome == LoginOutcome::Success),
                   "a login failure carries a message");
  fuzzing::Require(
      login.outcome != LoginOutcome::Success || (r.status == 200 && login.data && !login.data->token.empty()),
      "a login succeeds only on 200 with a token");
  (void)api::RespuestaValidateToken(r);

  const RegistroResult registro = api::RespuestaRegistro(r);
  fuzzing::Require(registro.outcome != RegistroOutcome::RequiereTutor || registro.edadMinima >= 1,
                   "a guardian is required from an age of 1 or more");
  fuzzing::Require(registro.outcome == RegistroOutcome::Success || !registro.mensajeError.empty(),
                   "a registration failure carries a message");

  const PinResult pin = api::RespuestaVerificarPin(r);
  fuzzing::Require(pin.outcome != PinOutcome::Bloqueado || pin.reintentarEnSegundos >= 1,
                   "a lock-out lasts a second or more");

  for (const bool cambioEmail : {false, true}) {
    const ActualizarPerfilResult perfil = api::RespuestaActualizarPerfil(r, cambioEmail);
    fuzzing::Require((perfil.outcome == SimpleOutcome::Success) == perfil.mensajeError.empty(),
                     "a profile failure carries a message");
  }
  RequireMessageOnFailure(api::RespuestaRecuperarPassword(r));
  RequireMessageOnFailure(api::RespuestaEliminarMiCuenta(r));
  RequireMessageOnFailure(api::RespuestaGuardarProgreso(r));
  RequireMessageOnFailure(api::RespuestaReenviarTutor(r));

  const EdificiosResult edificios = api::RespuestaEdificios(r);
  RequireMessageOnFailure(edificios);
  fuzzing::Require(edificios.Ok() == edificios.edificios.has_value(), "a building list comes with success only");
  RequireMessageOnFailure(api::RespuestaPuntaje(r));

  const ParentalResult estado = api::RespuestaEstadoTutor(r, secretos);
  RequireMessageOnFailure(estado);
  fuzzing::Require(!estado.Ok() || estado.controlParental.has_value(), "a guardian state read comes with a state");
  RequireMessageOnFailure(api::RespuestaActualizarTutor(r, secretos));

  (void)api::LeerError(r.body);
  (void)api::LeerControlParental(r.body);
  (void)api::ClasificarErrorPin(r.status, r.body);
  return 0;
}
