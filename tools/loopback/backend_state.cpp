/*
 * Keeps the players and their sessions in memory for the route handlers. A login token leads to a
 * player id, not to a record, so Bearer looks the player up anew for each request. Time comes
 * through Now, which lets a supplied clock drive expiry. Nothing here takes a lock.
 */
#include "tools/loopback/backend_state.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "tools/loopback/backend_rules.h"

namespace kemu::loopback {
namespace {

std::int64_t SystemUnixSec() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

BackendState::BackendState(KemuBackendOptions options) : options_(std::move(options)) {
  // Tests the member, since the parameter has been moved from. After this Now can call the clock
  // without checking it.
  if (!options_.now) options_.now = SystemUnixSec;
}

std::int64_t BackendState::Now() const { return options_.now(); }

StoredPlayer& BackendState::Add(StoredPlayer player) {
  // Any id the caller set is overwritten, and numbers are not handed out again after a removal.
  player.idJugador = nextPlayerId_++;
  const int id = player.idJugador;
  return players_.insert_or_assign(id, std::move(player)).first->second;
}

StoredPlayer* BackendState::Find(int idJugador) {
  const auto found = players_.find(idJugador);
  return found == players_.end() ? nullptr : &found->second;
}

const StoredPlayer* BackendState::Find(int idJugador) const { return const_cast<BackendState*>(this)->Find(idJugador); }

// A linear search that ignores ASCII case and looks only at the current address, not a pending
// one.
StoredPlayer* BackendState::FindByEmail(std::string_view email) {
  for (auto& [id, player] : players_)
    if (SameEmail(player.email, email)) return &player;
  return nullptr;
}

const StoredPlayer* BackendState::FindByEmail(std::string_view email) const {
  return const_cast<BackendState*>(this)->FindByEmail(email);
}

bool BackendState::EmailTaken(std::string_view email, int exceptId) const {
  const StoredPlayer* holder = FindByEmail(email);
  // The player named by exceptId may hold the address without it counting as taken.
  return holder != nullptr && holder->idJugador != exceptId;
}

void BackendState::Remove(int idJugador) {
  players_.erase(idJugador);
  // Drops every session of the player, so no token is left pointing at a missing record.
  std::erase_if(sessions_, [&](const auto& entry) { return entry.second.idJugador == idJugador; });
}

std::string BackendState::IssueToken(int idJugador) {
  const std::int64_t now = Now();
  // Expired sessions are swept at each issue, which keeps unused tokens from piling up.
  std::erase_if(sessions_, [&](const auto& entry) { return now >= entry.second.expiresAt; });
  std::string token = RandomToken();
  sessions_[token] = {idJugador, now + options_.tokenLifetimeSec};
  return token;
}

// Finds the player behind the request's token, or null when the header, session or player is
// missing. The scheme must be written exactly "Bearer " with one space.
StoredPlayer* BackendState::Bearer(const RecordedRequest& request) {
  constexpr std::string_view kScheme = "Bearer ";
  const std::string authorization = request.header("Authorization");
  if (!authorization.starts_with(kScheme)) return nullptr;
  const auto found = sessions_.find(authorization.substr(kScheme.size()));
  if (found == sessions_.end()) return nullptr;
  // The end itself is already too late: a token issued at 1000 for 3600 seconds works at 4599 and
  // is refused at 4600.
  if (Now() >= found->second.expiresAt) {
    sessions_.erase(found);
    return nullptr;
  }
  return Find(found->second.idJugador);
}

int BackendState::TotalScore(const StoredPlayer& player) {
  // Summed in 64 bits and then capped: two bests of 2000000000 give 2147483647 instead of
  // overflowing an int.
  std::int64_t total = 0;
  for (const auto& [id, score] : player.best) total += score;
  return static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max()));
}

}  // namespace kemu::loopback
