#pragma once
// The game's REST backend as its client sees it, in memory, for tests and the
// kemu-backend program: accounts with guardians and PINs, bearer tokens with
// a lifetime, the building list and the best minigame score per player and
// building, all under "/api". Installed as a loopback server's default
// handler, so replies scripted on the server still come first:
//
//   KemuBackendModel model;
//   const int ana = model.AddPlayer({.nombre = "Ana", .email = "ana@kemu.test", .password = "Clave#123"});
//   LoopbackServer server({.tls = true});
//   server.SetDefaultHandler(model.AsHandler());
//
// Routes (method, path under "/api"); those marked * need "Authorization:
// Bearer <token>" and answer 401 when it is missing, unknown or expired:
//   POST /auth/login            200 LoginResponse; 401 wrong e-mail or password; 403 {pendienteTutor,
//                               emailTutor (masked)} while the guardian has not confirmed; 429
//                               {reintentarEnSegundos} once maxFailedLogins failures in a row lock it
//   POST /auth/registro         201 LoginResponse (adult) or 201 {emailTutor (masked)} (minor with a
//                               guardian: pending); 400 {edadMinimaAbsoluta} too young, 400
//                               {requiereTutor, edadMinima} a minor without guardian; 409 e-mail taken;
//                               422 a field that breaks the account rules
//   POST /auth/recuperar        200 for any well-formed e-mail (whether an account has it is not told)
//   POST /auth/tutor/reenviar   200 likewise
//   DELETE /auth/mi-cuenta *    {password, pin?}: 200; 401 wrong password; guarded accounts: 403
//                               {requierePin} without a PIN, 401 {intentosRestantes} a wrong one, 429
//                               {reintentarEnSegundos} while PINs are locked out
//   PUT /auth/mi-cuenta *       {nombre?, email?, passwordActual?, pin?}: 200 ActualizarPerfilResponse
//                               (a new e-mail waits for confirmation); 400 nothing or something bad to
//                               change; 401 wrong passwordActual; 409 e-mail taken; PIN as above
//   POST /auth/verificar-pin *  {pin}: 200 {verificado}; 401 {intentosRestantes}; 429 {reintentarEnSegundos}
//                               from the maxWrongPins-th wrong PIN on; 404 without guardian
//   GET /auth/tutor/estado *    200 {controlParental}; 404 without guardian
//   PUT /auth/tutor *           {pinActual, nombre?, emailTutor?, pinNuevo?}: 200 {controlParental};
//                               400 nothing or something bad to change; PIN as above; 404 without guardian
//   GET /rutas *                200 [] (clients validate a token with it)
//   GET /edificios *            200 [EdificioDTO...], or {"items": [...]} with wrapBuildingList
//   PUT /progreso-minijuego *   {idEdificio, puntaje, completado, tiempoEmpleado}: keeps the best score;
//                               200 {puntajeAcumulado}; 404 unknown building
//   GET /progreso-minijuego *   200 {puntajeAcumulado}: the sum of the player's bests
// A body that is not the JSON object a route expects is a 400 naming what is
// wrong; an unknown path is a 404, a known path with another method a 405.
// Every answer with a body is "application/json" {"error": ...} on failure.
//
// Thread-safe: one lock around the whole state, taken by each request and
// each call below. The clock is called under that lock, from the server's
// threads: a test's clock must be safe to read from them (an atomic).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/loopback/backend_faults.h"
#include "tools/loopback/loopback_exchange.h"

namespace kemu::loopback {

struct KemuBackendOptions {
  std::int64_t tokenLifetimeSec = 3600;  // lifetime of a token, sent as expiraEnSegundos; default 3600
  bool wrapBuildingList = false;         // GET /edificios wraps the list in {"items": ...}; default bare
  int maxFailedLogins = 5;               // failed logins in a row that lock an account out; default 5
  std::int64_t loginLockSec = 900;       // how long that lock-out lasts; default 900
  int maxWrongPins = 5;                  // wrong PINs in a row that lock the PIN out; default 5
  std::int64_t pinLockSec = 900;         // how long that lock-out lasts; default 900
  int edadMinimaAbsoluta = 6;            // youngest age that may register at all; default 6
  int edadMayoria = 18;                  // from this age on no guardian is needed; default 18
  std::function<std::int64_t()> now{};   // Unix seconds; default empty: the system clock
};

struct BackendGuardian {
  std::string nombre{};
  std::string email{};
  std::string pin{};  // four digits
};

struct BackendPlayerSeed {
  std::string nombre{};
  std::string email{};
  std::string password{};
  std::optional<BackendGuardian> tutor{};  // a minor's account: its guardian and the PIN guarding it
  bool pendienteTutor = false;             // the guardian has not confirmed the account yet
};

// A player as the model holds it, without its secrets.
struct BackendPlayerView {
  int idJugador = 0;
  std::string nombre{};
  std::string email{};
  std::string emailPendiente{};  // a new e-mail waiting for its confirmation; empty when none
  bool tieneTutor = false;
  std::string nombreTutor{};
  std::string emailTutor{};
  bool pendienteTutor = false;
};

class KemuBackendModel {
 public:
  using Handler = std::function<LoopbackReply(const RecordedRequest&)>;
  static constexpr int kUntilCleared = BackendFaultPlan::kUntilCleared;

  explicit KemuBackendModel(KemuBackendOptions options = {});
  ~KemuBackendModel();
  KemuBackendModel(const KemuBackendModel&) = delete;
  KemuBackendModel& operator=(const KemuBackendModel&) = delete;

  // Answers one request. Never throws: a fault of the model itself is a 500.
  LoopbackReply Handle(const RecordedRequest& request);
  // Handle as a server's default handler; it shares the model's state, so it
  // stays valid whichever of the two goes first.
  Handler AsHandler() const;

  // ---- Seeding (a seed that cannot be throws std::invalid_argument) ----
  // Adds an account and returns its idJugador (1, 2, ...). It needs an e-mail
  // no other account has and a password; a guardian's PIN is four digits.
  // Passwords and PINs are kept only as salted digests.
  int AddPlayer(BackendPlayerSeed seed);
  // Adds a building to the list; `idEdificio` 0 takes the next free id, a
  // taken one is refused. Returns the id.
  int AddBuilding(std::string nombre, int idEdificio = 0);
  // The guardian confirms the account: its logins are accepted from now on.
  void ConfirmGuardian(int idJugador);
  // A token for that player, as a login would give; empty for an unknown player.
  std::string IssueToken(int idJugador);

  // ---- Faults, per method and path under "/api" ("POST", "/auth/login") ----
  // See BackendFaultPlan::Inject for `times`.
  void InjectFault(std::string method, std::string path, BackendFault fault, int times = 1);
  void ClearFaults();

  // ---- Reading ----
  std::optional<BackendPlayerView> Player(int idJugador) const;
  std::optional<BackendPlayerView> PlayerByEmail(std::string_view email) const;
  // Best score per idEdificio, and their sum.
  std::map<int, int> BestScores(int idJugador) const;
  int TotalScore(int idJugador) const;
  // Requests the model was asked to answer on that route, faulted ones included.
  int RequestCount(std::string_view method, std::string_view path) const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace kemu::loopback
