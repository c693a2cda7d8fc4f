#pragma once
// Attempts the backend model counts and locks out: logins per account, and
// guardian PINs per account (one count for every route a PIN guards). A run
// of failures reaching its limit locks the account for a while; a success, or
// the end of the lock, starts the count again.

#include <optional>
#include <string_view>

#include "tools/loopback/backend_state.h"
#include "tools/loopback/loopback_exchange.h"

namespace kemu::loopback {

// 429 {"reintentarEnSegundos": seconds left} while logins are locked out; none otherwise.
std::optional<LoopbackReply> LoginLockOut(BackendState& state, StoredPlayer& player);
// Counts a login; a failure that reaches maxFailedLogins starts the lock-out.
void CountLogin(BackendState& state, StoredPlayer& player, bool succeeded);

// The refusal of `pin` for an action of a guarded player, or none when the
// action may go on: 429 {reintentarEnSegundos} while PINs are locked out,
// 403 {requierePin} when no PIN was given (and `emptyIsMissing`), 401
// {intentosRestantes} for a wrong one (the one that reaches maxWrongPins
// starts the lock-out and answers 0 tries left).
std::optional<LoopbackReply> RefusePin(BackendState& state, StoredPlayer& player, std::string_view pin,
                                       bool emptyIsMissing = true);

}  // namespace kemu::loopback
