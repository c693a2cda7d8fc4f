#pragma once
// What the backend model knows: its accounts (secrets as digests), the
// sessions their tokens open, the building list and each player's best
// score per building, read on the model's clock. Plain data with the lookups
// every route needs; not thread-safe (the model holds its lock around it).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tools/loopback/backend_secret.h"
#include "tools/loopback/kemu_backend_model.h"

namespace kemu::loopback {

struct StoredGuardian {
  std::string nombre{};
  std::string email{};
  SecretDigest pin{};
};

struct StoredPlayer {
  int idJugador = 0;
  std::string nombre{};
  std::string email{};
  std::string emailPendiente{};
  SecretDigest password{};
  std::optional<StoredGuardian> tutor{};
  bool pendienteTutor = false;
  int failedLogins = 0;               // in a row
  std::int64_t loginLockedUntil = 0;  // Unix seconds; 0 when not locked
  int wrongPins = 0;                  // in a row
  std::int64_t pinLockedUntil = 0;    // Unix seconds; 0 when not locked
  std::map<int, int> best{};          // idEdificio -> best score
};

class BackendState {
 public:
  explicit BackendState(KemuBackendOptions options);

  const KemuBackendOptions& options() const { return options_; }
  std::int64_t Now() const;

  // Gives the player the next id and keeps it.
  StoredPlayer& Add(StoredPlayer player);
  StoredPlayer* Find(int idJugador);
  const StoredPlayer* Find(int idJugador) const;
  StoredPlayer* FindByEmail(std::string_view email);
  const StoredPlayer* FindByEmail(std::string_view email) const;
  // Whether an account other than `exceptId` has that e-mail, ignoring case.
  bool EmailTaken(std::string_view email, int exceptId = 0) const;
  // Forgets the player with its sessions and scores.
  void Remove(int idJugador);

  // Opens a session of tokenLifetimeSec and returns its token.
  std::string IssueToken(int idJugador);
  // The player of the request's bearer token while it is valid; none for a
  // missing, unknown or expired one (an expired one is dropped).
  StoredPlayer* Bearer(const RecordedRequest& request);

  std::map<int, std::string>& buildings() { return buildings_; }
  const std::map<int, std::string>& buildings() const { return buildings_; }
  static int TotalScore(const StoredPlayer& player);

 private:
  struct Session {
    int idJugador = 0;
    std::int64_t expiresAt = 0;  // Unix seconds
  };

  KemuBackendOptions options_;
  std::map<int, StoredPlayer> players_;
  std::map<std::string, Session> sessions_;  // by token
  std::map<int, std::string> buildings_;     // idEdificio -> nombre
  int nextPlayerId_ = 1;
};

}  // namespace kemu::loopback
