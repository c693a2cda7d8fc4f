// Accounts before sign-in: login, registration, password recovery and the
// guardian's confirmation e-mail sent again.

#include <optional>
#include <string>

#include "tools/loopback/backend_attempts.h"
#include "tools/loopback/backend_json.h"
#include "tools/loopback/backend_records.h"
#include "tools/loopback/backend_routes.h"
#include "tools/loopback/backend_rules.h"

namespace kemu::loopback {
namespace {

// Highest age still accepted at registration: 120 passes, 121 is refused.
constexpr int kOldestAge = 120;

struct NewGuardian {
  std::string nombre;
  std::string email;
  std::string pin;
};

// Registration input before any rule has been applied. It carries the password and PIN in plain
// text and lasts only for the call; Registro stores their digests.
struct NewAccount {
  std::string nombre;
  std::string email;
  std::string password;
  std::string fechaNacimiento;
  std::optional<std::string> genero;
  // Optional for an adult too: a guardian sent with an adult's account is checked by
  // AccountProblem but not stored.
  std::optional<NewGuardian> tutor;
};

// Names and e-mails are trimmed here, so the rules and the stored record see the same text.
// Password and PIN stay as typed, because a space in them counts; Login also compares the password
// untrimmed.
NewAccount ReadNewAccount(const JsonBody& body) {
  NewAccount account{Trimmed(body.Text("nombre")), Trimmed(body.Text("email")), body.Text("password"),
                     body.Text("fechaNacimiento"), body.OptionalText("genero"), std::nullopt};
  if (const std::optional<JsonBody> tutor = body.OptionalObject("tutor"))
    account.tutor = NewGuardian{Trimmed(tutor->Text("nombre")), Trimmed(tutor->Text("emailTutor")), tutor->Text("pin")};
  return account;
}

// The first field that breaks the account rules, in words; none when all hold.
std::optional<std::string> AccountProblem(const NewAccount& account, std::optional<int> age) {
  if (!NameFits(account.nombre, 1)) return "el nombre debe tener entre 1 y 100 caracteres";
  if (!LooksLikeEmail(account.email)) return "el correo no es válido";
  if (!IsStrongPassword(account.password))
    return "la contraseña necesita 8 caracteres, una mayúscula, una minúscula y un símbolo";
  // Must come before the comparisons below, which dereference age. Registro relies on it as well:
  // once no problem is returned, age has a value.
  if (!age) return "la fecha de nacimiento no es una fecha yyyy-MM-dd";
  if (*age < 0) return "la fecha de nacimiento es posterior a hoy";
  if (*age > kOldestAge) return "la fecha de nacimiento no es creíble";
  if (account.genero && *account.genero != "F" && *account.genero != "M" && *account.genero != "O")
    return "el género debe ser F, M u O";
  // From here on the rules concern the guardian, whatever the player's age. Whether one is
  // required is decided in Registro.
  if (!account.tutor) return std::nullopt;
  if (!NameFits(account.tutor->nombre, 2)) return "el nombre del adulto debe tener entre 2 y 100 caracteres";
  if (!LooksLikeEmail(account.tutor->email)) return "el correo del adulto no es válido";
  if (SameEmail(account.tutor->email, account.email)) return "el correo del adulto debe ser distinto al de la cuenta";
  if (!IsPin(account.tutor->pin)) return "el PIN debe tener 4 dígitos";
  return std::nullopt;
}

// Shared by the unknown e-mail and the wrong password, so that the two replies are identical.
LoopbackReply Refused() { return ErrorReply(401, "Correo o contraseña incorrectos."); }

// Answers a well-formed e-mail the same way whether an account has it or not.
LoopbackReply SendsMailTo(RouteCall& call, const char* sent) {
  const std::string email = Trimmed(JsonBody::Parse(call.request.body).Text("email"));
  if (!LooksLikeEmail(email)) return ErrorReply(422, "El correo no es válido.");
  return JsonReply(200, {{"mensaje", sent}});
}

}  // namespace

// Checks run in a fixed order: account, lock, password, guardian's authorization. A token is
// issued only after all four pass.
LoopbackReply Login(RouteCall& call) {
  const JsonBody body = JsonBody::Parse(call.request.body);
  const std::string email = body.Text("email");
  const std::string password = body.Text("password");
  StoredPlayer* player = call.state.FindByEmail(Trimmed(email));
  if (player == nullptr) return Refused();
  // Tested before the password, so during a lock even the right password gets the lock reply and
  // no attempt is counted.
  if (std::optional<LoopbackReply> locked = LoginLockOut(call.state, *player)) return *locked;
  const bool matches = player->password.Matches(password);
  // Counted before the guardian check: a right password clears the run of failures even if the
  // account is still pending and the reply is 403.
  CountLogin(call.state, *player, matches);
  if (!matches) return Refused();
  if (player->pendienteTutor)
    return ErrorReply(403, "La cuenta espera la autorización del adulto responsable.",
                      {{"pendienteTutor", true}, {"emailTutor", MaskEmail(player->tutor ? player->tutor->email : "")}});
  return JsonReply(200, LoginResponseJson(call.state, *player, call.state.IssueToken(player->idJugador)));
}

// Replies go from malformed input (422) through the age limits (400) to a taken e-mail (409).
// Nothing is stored until all have passed.
LoopbackReply Registro(RouteCall& call) {
  const NewAccount account = ReadNewAccount(JsonBody::Parse(call.request.body));
  const std::optional<int> age = AgeInYears(account.fechaNacimiento, call.state.Now());
  if (std::optional<std::string> problem = AccountProblem(account, age)) return ErrorReply(422, *problem);
  const KemuBackendOptions& options = call.state.options();
  if (*age < options.edadMinimaAbsoluta)
    return ErrorReply(400, "No alcanza la edad mínima.", {{"edadMinimaAbsoluta", options.edadMinimaAbsoluta}});
  // The limit itself counts as adult: with edadMayoria at 18, a player of 17 needs a guardian and
  // one of 18 does not.
  const bool minor = *age < options.edadMayoria;
  if (minor && !account.tutor)
    return ErrorReply(400, "Hace falta un adulto responsable.",
                      {{"requiereTutor", true}, {"edadMinima", options.edadMayoria}});
  if (call.state.EmailTaken(account.email)) return ErrorReply(409, "El correo ya está registrado.");

  StoredPlayer player{.nombre = account.nombre, .email = account.email, .password = SecretDigest::Of(account.password)};
  if (minor) {
    // Dereferencing account.tutor is sound here because a minor without one was turned away above.
    player.tutor = StoredGuardian{account.tutor->nombre, account.tutor->email, SecretDigest::Of(account.tutor->pin)};
    player.pendienteTutor = true;
  }
  // Use the returned record from here on; player has been moved from.
  const StoredPlayer& stored = call.state.Add(std::move(player));
  // A minor gets the masked guardian address instead of a token, since Login also refuses the
  // account while pendienteTutor is set.
  if (minor) return JsonReply(201, {{"emailTutor", MaskEmail(stored.tutor->email)}});
  return JsonReply(201, LoginResponseJson(call.state, stored, call.state.IssueToken(stored.idJugador)));
}

LoopbackReply RecuperarPassword(RouteCall& call) {
  return SendsMailTo(call, "Si el correo tiene una cuenta, le enviamos un enlace.");
}

LoopbackReply ReenviarTutor(RouteCall& call) {
  return SendsMailTo(call, "Si la cuenta espera a su adulto responsable, le reenviamos el correo.");
}

}  // namespace kemu::loopback
