// The signed-in account: the guardian's PIN check, the guardian's data, and
// the profile changes and account deletion that the PIN guards for minors.

#include <optional>
#include <string>

#include "tools/loopback/backend_attempts.h"
#include "tools/loopback/backend_json.h"
#include "tools/loopback/backend_records.h"
#include "tools/loopback/backend_routes.h"
#include "tools/loopback/backend_rules.h"

namespace kemu::loopback {
namespace {

LoopbackReply NoGuardian() { return ErrorReply(404, "La cuenta no tiene adulto responsable."); }
LoopbackReply NothingToChange() { return ErrorReply(400, "No hay cambios que guardar."); }

// A member left out or sent empty changes nothing.
std::optional<std::string> Change(const JsonBody& body, const char* name) {
  // A member that isn't a string throws BadRequest. "  Ana " becomes "Ana", while "   " trims to
  // nothing and counts as left out.
  std::optional<std::string> value = body.OptionalText(name);
  if (value) *value = Trimmed(*value);
  if (value && value->empty()) return std::nullopt;
  return value;
}

LoopbackReply Guardian(const StoredPlayer& player) {
  return JsonReply(200, {{"controlParental", ControlParentalJson(player)}});
}

}  // namespace

// The body is read first, so a missing pin ends in a 400 even on an account without a guardian.
// Passing false for emptyIsMissing makes an empty PIN one to be judged, not a request for a PIN.
LoopbackReply VerificarPin(RouteCall& call) {
  const std::string pin = JsonBody::Parse(call.request.body).Text("pin");
  StoredPlayer& player = *call.bearer;
  if (!player.tutor) return NoGuardian();
  if (std::optional<LoopbackReply> refused = RefusePin(call.state, player, pin, false)) return *refused;
  return JsonReply(200, {{"verificado", true}});
}

// Needs the password and, for a guarded player, the PIN. The password comes first, so a wrong one
// is answered before RefusePin can count a PIN attempt.
LoopbackReply EliminarMiCuenta(RouteCall& call) {
  const JsonBody body = JsonBody::Parse(call.request.body);
  const std::string password = body.Text("password");
  const std::string pin = body.OptionalText("pin").value_or("");
  StoredPlayer& player = *call.bearer;
  if (!player.password.Matches(password)) return ErrorReply(401, "La contraseña no es correcta.");
  if (std::optional<LoopbackReply> refused = RefusePin(call.state, player, pin)) return *refused;
  // This destroys the record and the player's sessions, so neither player nor call.bearer may be
  // used afterwards, and the token that made the request stops working.
  call.state.Remove(player.idJugador);
  return JsonReply(200, {{"mensaje", "Cuenta eliminada."}});
}

// Runs every check before the first write, so a refused request leaves the name and e-mail as they
// were. Only the PIN count may have moved.
LoopbackReply ActualizarMiPerfil(RouteCall& call) {
  const JsonBody body = JsonBody::Parse(call.request.body);
  const std::optional<std::string> nombre = Change(body, "nombre");
  const std::optional<std::string> email = Change(body, "email");
  const std::optional<std::string> passwordActual = body.OptionalText("passwordActual");
  const std::string pin = body.OptionalText("pin").value_or("");
  StoredPlayer& player = *call.bearer;
  // Asked before the PIN, so an empty update costs no PIN attempt.
  if (!nombre && !email) return NothingToChange();
  if (std::optional<LoopbackReply> refused = RefusePin(call.state, player, pin)) return *refused;
  if (nombre && !NameFits(*nombre, 1)) return ErrorReply(400, "El nombre no puede tener más de 100 caracteres.");
  if (email && !LooksLikeEmail(*email)) return ErrorReply(400, "El correo no es válido.");
  const bool newEmail = email && !SameEmail(*email, player.email);
  // Only a new address asks for the current password; a change of name alone goes through without
  // it. Leaving the password out counts as a wrong one.
  if (newEmail && !(passwordActual && player.password.Matches(*passwordActual)))
    return ErrorReply(401, "La contraseña actual no es correcta.");
  if (newEmail && call.state.EmailTaken(*email, player.idJugador)) return ErrorReply(409, "El correo ya está en uso.");

  if (nombre) player.nombre = *nombre;
  // The address in use stays in player.email, which FindByEmail searches, so the new one cannot be
  // used to find the account yet.
  if (newEmail) player.emailPendiente = *email;
  return JsonReply(200, {{"nombreActualizado", nombre.has_value()},
                         {"correoPendienteDeConfirmar", newEmail},
                         {"mensaje", newEmail ? "Te enviamos un enlace para confirmar tu nuevo correo."
                                              : "Tus datos se actualizaron."}});
}

LoopbackReply EstadoTutor(RouteCall& call) {
  if (!call.bearer->tutor) return NoGuardian();
  return Guardian(*call.bearer);
}

// Changes the guardian's name, e-mail or PIN, with all checks ahead of the writes so that a bad
// field never leaves half an update. pinActual is a required member: leaving it out is a 400,
// while sending it empty reaches RefusePin and is treated as no PIN given.
LoopbackReply ActualizarTutor(RouteCall& call) {
  const JsonBody body = JsonBody::Parse(call.request.body);
  const std::string pinActual = body.Text("pinActual");
  const std::optional<std::string> nombre = Change(body, "nombre");
  const std::optional<std::string> emailTutor = Change(body, "emailTutor");
  const std::optional<std::string> pinNuevo = Change(body, "pinNuevo");
  StoredPlayer& player = *call.bearer;
  if (!player.tutor) return NoGuardian();
  // Unlike the profile update, the PIN is judged before looking for changes, so a wrong PIN counts
  // even when the request would change nothing.
  if (std::optional<LoopbackReply> refused = RefusePin(call.state, player, pinActual)) return *refused;
  if (!nombre && !emailTutor && !pinNuevo) return NothingToChange();
  if (nombre && !NameFits(*nombre, 2))
    return ErrorReply(400, "El nombre del adulto debe tener entre 2 y 100 caracteres.");
  // The guardian must have an address other than the player's own, compared without regard to
  // ASCII case.
  if (emailTutor && (!LooksLikeEmail(*emailTutor) || SameEmail(*emailTutor, player.email)))
    return ErrorReply(400, "El correo del adulto no es válido o es el de la cuenta.");
  if (pinNuevo && !IsPin(*pinNuevo)) return ErrorReply(400, "El PIN debe tener 4 dígitos.");

  if (nombre) player.tutor->nombre = *nombre;
  if (emailTutor) player.tutor->email = *emailTutor;
  // Replaces the digest under a new salt, so the next guarded action must bring the new PIN.
  if (pinNuevo) player.tutor->pin = SecretDigest::Of(*pinNuevo);
  return Guardian(player);
}

}  // namespace kemu::loopback
