/*
 * Answers the game's REST requests from memory. A request comes in through Handle, directly or by
 * way of the function AsHandler returns, loses its "/api" prefix, is counted, may be given an
 * injected fault, and otherwise goes to its route, with the player of its bearer token where the
 * route needs one. Seeding and reading calls work on the same Core, whose one mutex is held
 * through each of them and through the whole of a route's handler. That is why readers return
 * copies.
 */
#include "tools/loopback/kemu_backend_model.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "tools/loopback/backend_json.h"
#include "tools/loopback/backend_routes.h"
#include "tools/loopback/backend_rules.h"
#include "tools/loopback/backend_state.h"

namespace kemu::loopback {
namespace {

constexpr std::string_view kApiRoot = "/api";

// The route of that path, and whether any route has the path at all.
const BackendRoute* FindRoute(std::string_view method, std::string_view path, bool* pathKnown) {
  *pathKnown = false;
  // A match on the path sets pathKnown even when the method differs: a PUT on a path listed only
  // with GET finds no route but a known path, which Handle turns into 405 rather than 404.
  for (const BackendRoute& route : BackendRoutes()) {
    if (route.path != path) continue;
    *pathKnown = true;
    if (route.method == method) return &route;
  }
  return nullptr;
}

// Copies the fields out, so the view outlives the lock; the password and PIN digests are left
// behind.
BackendPlayerView ViewOf(const StoredPlayer& player) {
  return {.idJugador = player.idJugador,
          .nombre = player.nombre,
          .email = player.email,
          .emailPendiente = player.emailPendiente,
          .tieneTutor = player.tutor.has_value(),
          .nombreTutor = player.tutor ? player.tutor->nombre : "",
          .emailTutor = player.tutor ? player.tutor->email : "",
          .pendienteTutor = player.pendienteTutor};
}

// Checks the seed and turns its secrets into digests. It touches no shared state, so AddPlayer
// runs it before taking the lock, and a refused seed leaves the model unchanged.
StoredPlayer StoredFrom(BackendPlayerSeed seed) {
  if (!LooksLikeEmail(seed.email))
    throw std::invalid_argument("a seeded player needs an e-mail: \"" + seed.email + "\"");
  if (seed.password.empty()) throw std::invalid_argument("a seeded player needs a password");
  StoredPlayer player{
      .nombre = std::move(seed.nombre), .email = std::move(seed.email), .password = SecretDigest::Of(seed.password)};
  if (seed.tutor) {
    if (!IsPin(seed.tutor->pin)) throw std::invalid_argument("a seeded guardian's PIN must be four digits");
    player.tutor =
        StoredGuardian{std::move(seed.tutor->nombre), std::move(seed.tutor->email), SecretDigest::Of(seed.tutor->pin)};
  }
  // A pending flag without a guardian is dropped, since nobody could confirm the account.
  player.pendienteTutor = seed.pendienteTutor && player.tutor.has_value();
  return player;
}

}  // namespace

struct KemuBackendModel::Core {
  explicit Core(KemuBackendOptions options) : state(std::move(options)) {}

  LoopbackReply Handle(const RecordedRequest& request);
  LoopbackReply Route(const BackendRoute& route, const RecordedRequest& request);

  mutable std::mutex mutex;
  BackendState state;                                        // guarded
  BackendFaultPlan faults;                                   // guarded
  std::map<std::pair<std::string, std::string>, int> asked;  // guarded; requests per known route
};

LoopbackReply KemuBackendModel::Core::Handle(const RecordedRequest& request) {
  const std::string_view full = request.path;
  // Refuses "/api" alone and look-alikes such as "/apix"; "/api/rutas" passes and is cut to
  // "/rutas", the form in which routes, faults and counts are looked up. Requests refused here are
  // neither counted nor faulted.
  if (!full.starts_with(kApiRoot) || full.size() == kApiRoot.size() || full[kApiRoot.size()] != '/')
    return ErrorReply(404, "No existe " + request.method + " " + request.path + ".");
  const std::string path(full.substr(kApiRoot.size()));
  std::lock_guard lock(mutex);
  bool pathKnown = false;
  const BackendRoute* route = FindRoute(request.method, path, &pathKnown);
  // Counted before a fault can answer, so faulted requests are included; unknown routes are left
  // out.
  if (route != nullptr) ++asked[{request.method, path}];
  // Asked before the check for a missing route, so a fault can also be injected on a path that no
  // route serves.
  if (const std::optional<BackendFault> fault = faults.Take(request.method, path)) return FaultReply(*fault);
  if (route == nullptr)
    return ErrorReply(pathKnown ? 405 : 404, "No existe " + request.method + " " + request.path + ".");
  try {
    return Route(*route, request);
  } catch (const BadRequest& bad) {
    return ErrorReply(400, "Solicitud mal formada: " + bad.message + ".");
  } catch (const std::exception& failure) {
    return ErrorReply(500, std::string("Error interno: ") + failure.what());
  }
}

LoopbackReply KemuBackendModel::Core::Route(const BackendRoute& route, const RecordedRequest& request) {
  RouteCall call{state, request};
  if (route.needsToken) {
    // The pointer leads into state and may be used only while Handle holds the mutex.
    call.bearer = state.Bearer(request);
    if (call.bearer == nullptr) return ErrorReply(401, "Sesión inválida o expirada.");
  }
  return route.handle(call);
}

KemuBackendModel::KemuBackendModel(KemuBackendOptions options) : core_(std::make_shared<Core>(std::move(options))) {}

KemuBackendModel::~KemuBackendModel() = default;

LoopbackReply KemuBackendModel::Handle(const RecordedRequest& request) { return core_->Handle(request); }

KemuBackendModel::Handler KemuBackendModel::AsHandler() const {
  // Captures the shared pointer rather than this, so Core lives until the last copy of the handler
  // is gone.
  return [core = core_](const RecordedRequest& request) { return core->Handle(request); };
}

int KemuBackendModel::AddPlayer(BackendPlayerSeed seed) {
  StoredPlayer player = StoredFrom(std::move(seed));
  std::lock_guard lock(core_->mutex);
  // Check and Add share one lock, or two threads could seed the same e-mail.
  if (core_->state.EmailTaken(player.email))
    throw std::invalid_argument("a player with the e-mail \"" + player.email + "\" is already seeded");
  return core_->state.Add(std::move(player)).idJugador;
}

int KemuBackendModel::AddBuilding(std::string nombre, int idEdificio) {
  std::lock_guard lock(core_->mutex);
  std::map<int, std::string>& buildings = core_->state.buildings();
  // One past the highest id, not the first gap: with 1, 2 and 7 present the next is 8. Negative
  // ids are treated like 0.
  if (idEdificio <= 0) idEdificio = buildings.empty() ? 1 : buildings.rbegin()->first + 1;
  // emplace leaves an existing entry as it was, so a taken id is reported without renaming its
  // building.
  if (!buildings.emplace(idEdificio, std::move(nombre)).second)
    throw std::invalid_argument("the building id " + std::to_string(idEdificio) + " is already seeded");
  return idEdificio;
}

void KemuBackendModel::ConfirmGuardian(int idJugador) {
  std::lock_guard lock(core_->mutex);
  if (StoredPlayer* player = core_->state.Find(idJugador)) player->pendienteTutor = false;
}

std::string KemuBackendModel::IssueToken(int idJugador) {
  std::lock_guard lock(core_->mutex);
  if (core_->state.Find(idJugador) == nullptr) return {};
  return core_->state.IssueToken(idJugador);
}

void KemuBackendModel::InjectFault(std::string method, std::string path, BackendFault fault, int times) {
  std::lock_guard lock(core_->mutex);
  core_->faults.Inject(std::move(method), std::move(path), fault, times);
}

void KemuBackendModel::ClearFaults() {
  std::lock_guard lock(core_->mutex);
  core_->faults.Clear();
}

std::optional<BackendPlayerView> KemuBackendModel::Player(int idJugador) const {
  std::lock_guard lock(core_->mutex);
  const StoredPlayer* player = core_->state.Find(idJugador);
  if (player == nullptr) return std::nullopt;
  return ViewOf(*player);
}

std::optional<BackendPlayerView> KemuBackendModel::PlayerByEmail(std::string_view email) const {
  std::lock_guard lock(core_->mutex);
  const StoredPlayer* player = core_->state.FindByEmail(email);
  if (player == nullptr) return std::nullopt;
  return ViewOf(*player);
}

std::map<int, int> KemuBackendModel::BestScores(int idJugador) const {
  std::lock_guard lock(core_->mutex);
  const StoredPlayer* player = core_->state.Find(idJugador);
  return player == nullptr ? std::map<int, int>{} : player->best;
}

int KemuBackendModel::TotalScore(int idJugador) const {
  std::lock_guard lock(core_->mutex);
  const StoredPlayer* player = core_->state.Find(idJugador);
  return player == nullptr ? 0 : BackendState::TotalScore(*player);
}

int KemuBackendModel::RequestCount(std::string_view method, std::string_view path) const {
  std::lock_guard lock(core_->mutex);
  // The path is looked up without "/api", as Handle stores it.
  const auto found = core_->asked.find({std::string(method), std::string(path)});
  return found == core_->asked.end() ? 0 : found->second;
}

}  // namespace kemu::loopback
