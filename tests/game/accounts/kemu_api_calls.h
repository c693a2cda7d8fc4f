#pragma once
// Every backend operation behind one enumeration, called with fixed
// arguments, its result reduced to one comparable record: so tables of
// (operation, answer) -> outcome can run them all alike.

#include <functional>
#include <string>

#include "engine/scene/routine.h"
#include "game/accounts/kemu_api_records.h"

namespace kemu::test {

enum class ApiOp {
  Login,
  ValidateToken,
  Registro,
  RecuperarPassword,
  EliminarMiCuenta,
  VerificarPin,
  PerfilNombre,  // ActualizarMiPerfil changing the name only
  PerfilEmail,   // ActualizarMiPerfil changing the e-mail (with the current password)
  GuardarProgreso,
  ObtenerEdificios,
  ObtenerPuntaje,
  EstadoTutor,
  ActualizarTutor,
  ReenviarTutor,
};
inline constexpr ApiOp kAllApiOps[] = {
    ApiOp::Login,
    ApiOp::ValidateToken,
    ApiOp::Registro,
    ApiOp::RecuperarPassword,
    ApiOp::EliminarMiCuenta,
    ApiOp::VerificarPin,
    ApiOp::PerfilNombre,
    ApiOp::PerfilEmail,
    ApiOp::GuardarProgreso,
    ApiOp::ObtenerEdificios,
    ApiOp::ObtenerPuntaje,
    ApiOp::EstadoTutor,
    ApiOp::ActualizarTutor,
    ApiOp::ReenviarTutor,
};

struct ApiRoute {
  const char* method;
  const char* path;  // as the server sees it, API root included
};
ApiRoute RouteOf(ApiOp op);
const char* NameOf(ApiOp op);
// The operation's result is a SimpleResult (which carries the status).
bool GivesSimpleResult(ApiOp op);

// A result reduced to what the tables compare. `detalle` holds what only
// some results have: "token=T" for login and registration data, the profile
// flags, "[id:name,...]" for the building list, "total=N", and the guardian
// state as "cp:tieneTutor,nombre,email,pinRequerido" (+ " sinTutor").
struct Visto {
  int outcome = -1;
  std::string mensaje{};
  int intentos = 0;
  int segundos = 0;
  std::string emailTutor{};
  int edadMinima = 0;
  int edadMinimaAbsoluta = 0;
  std::string detalle{};
  int status = -1;  // SimpleResult only
};
std::string ToString(const Visto& v);

// The operation called with fixed arguments (token `token`), its result
// handed to `ver`.
engine::Routine StartApiOp(ApiOp op, std::function<void(const Visto&)> ver, const std::string& token = "tok");

}  // namespace kemu::test
