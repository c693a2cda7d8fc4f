/*
 * Counts failed logins and wrong guardian PINs per player and turns a run of them into a timed
 * lock. Both counters live in StoredPlayer with a lock end time, where 0 means no lock. Expiry is
 * noticed lazily, at the next check, so LoginLockOut has to run before CountLogin.
 */
#include "tools/loopback/backend_attempts.h"

#include <algorithm>

#include "tools/loopback/backend_json.h"

namespace kemu::loopback {
namespace {

// Seconds left of a lock ending at `until`, or none once it is over (which
// clears the run of failures behind it).
std::optional<std::int64_t> LockLeft(const BackendState& state, std::int64_t& until, int& failures) {
  if (until == 0) return std::nullopt;
  const std::int64_t left = until - state.Now();
  if (left > 0) return left;
  until = 0;
  // Without this reset the count would still be at the limit, and one new mistake would lock
  // again.
  failures = 0;
  return std::nullopt;
}

LoopbackReply LockedOut(std::string_view message, std::int64_t left) {
  return ErrorReply(429, message, {{"reintentarEnSegundos", left}});
}

}  // namespace

std::optional<LoopbackReply> LoginLockOut(BackendState& state, StoredPlayer& player) {
  const auto left = LockLeft(state, player.loginLockedUntil, player.failedLogins);
  if (!left) return std::nullopt;
  return LockedOut("Demasiados intentos de inicio de sesión.", *left);
}

void CountLogin(BackendState& state, StoredPlayer& player, bool succeeded) {
  if (succeeded) {
    player.failedLogins = 0;
    return;
  }
  // With a limit of 5, the fifth failure sets the lock.
  if (++player.failedLogins >= state.options().maxFailedLogins)
    player.loginLockedUntil = state.Now() + state.options().loginLockSec;
}

// An empty result lets the caller proceed: no guardian, or a matching PIN.
std::optional<LoopbackReply> RefusePin(BackendState& state, StoredPlayer& player, std::string_view pin,
                                       bool emptyIsMissing) {
  if (!player.tutor) return std::nullopt;
  if (const auto left = LockLeft(state, player.pinLockedUntil, player.wrongPins))
    return LockedOut("Demasiados intentos de PIN.", *left);
  if (pin.empty() && emptyIsMissing)
    return ErrorReply(403, "Hace falta el PIN del adulto responsable.", {{"requierePin", true}});
  if (player.tutor->pin.Matches(pin)) {
    player.wrongPins = 0;
    return std::nullopt;
  }
  const int limit = state.options().maxWrongPins;
  if (++player.wrongPins >= limit) player.pinLockedUntil = state.Now() + state.options().pinLockSec;
  return ErrorReply(401, "PIN incorrecto.", {{"intentosRestantes", std::max(0, limit - player.wrongPins)}});
}

}  // namespace kemu::loopback
