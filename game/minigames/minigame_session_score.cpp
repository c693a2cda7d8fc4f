/*
 * Counts one session's points and keeps the best score per player and context in the preferences.
 * SetContext loads the stored best, after moving over any device-wide one, and Add raises the
 * current score and saves a new best as soon as it is passed. All state is one static record, and
 * listeners receive the current score after each change.
 */
#include "game/minigames/minigame_session_score.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/store/preference_store.h"
#include "game/accounts/kemu_session_store.h"

namespace kemu {
namespace {

struct Estado {
  int current = 0;
  int best = 0;
  std::optional<std::string> context;
  engine::Event<int> onChanged;
};

Estado& S() {
  static Estado estado;
  return estado;
}

// Negative ids become 0, so play without a signed-in player shares one set of keys.
std::int32_t IdJugadorActual() { return std::max<std::int32_t>(KemuSessionStore::IdJugador(), 0); }

// A score stuck at the int limits beats one that wraps to the other sign.
int SumaAcotada(int a, int b) {
  // Added in 64 bits, where two ints cannot overflow: 2147483647 + 1 is then clamped back to
  // 2147483647.
  const auto suma = static_cast<std::int64_t>(a) + b;
  return static_cast<int>(std::clamp<std::int64_t>(suma, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

int MinigameSessionScore::Current() { return S().current; }
int MinigameSessionScore::Best() { return S().best; }
const std::optional<std::string>& MinigameSessionScore::Context() { return S().context; }
engine::Event<int>& MinigameSessionScore::OnChanged() { return S().onChanged; }

// For player 7 and context "abc" the key is the prefix followed by "7.abc".
std::string MinigameSessionScore::ClaveMejor(std::string_view context) {
  std::string clave = PrefijoClave;
  clave += std::to_string(IdJugadorActual());
  clave += '.';
  clave += context;
  return clave;
}

void MinigameSessionScore::Reset() {
  S().current = 0;
  S().onChanged.Invoke(0);
}

void MinigameSessionScore::SetContext(std::string_view key) {
  Estado& s = S();
  s.context = key.empty() ? std::nullopt : std::optional<std::string>(key);
  // Has to come before the read below, so that an inherited best is already under the player's
  // key.
  if (s.context) MigrarClaveAntigua(*s.context);
  s.best = s.context ? engine::Prefs::GetInt(ClaveMejor(*s.context), 0) : 0;
  s.onChanged.Invoke(s.current);
}

// Only a signed-in player inherits the device-wide best, and only the first
// one to open the minigame: the older key goes once it has been read.
void MinigameSessionScore::MigrarClaveAntigua(std::string_view context) {
  const std::int32_t id = IdJugadorActual();
  if (id <= 0) return;
  const std::string antigua = std::string(PrefijoClaveAntigua) + std::string(context);
  if (!engine::Prefs::HasKey(antigua)) return;
  const std::string clave = ClaveMejor(context);
  // A best the player already has is kept, even if the device-wide one is higher.
  if (!engine::Prefs::HasKey(clave)) engine::Prefs::SetInt(clave, engine::Prefs::GetInt(antigua, 0));
  engine::Prefs::DeleteKey(antigua);
  engine::Prefs::Save();
}

void MinigameSessionScore::Add(int points) {
  if (points == 0) return;
  Estado& s = S();
  s.current = SumaAcotada(s.current, points);
  // With a best of 50 and a current of 45, adding 10 stores 55. Negative points lower only the
  // current score.
  if (s.current > s.best) {
    s.best = s.current;
    // Without a context the best lives in memory only.
    if (s.context) {
      engine::Prefs::SetInt(ClaveMejor(*s.context), s.best);
      engine::Prefs::Save();
    }
  }
  s.onChanged.Invoke(s.current);
}

void MinigameSessionScore::Reiniciar() {
  Estado& s = S();
  s.current = 0;
  s.best = 0;
  s.context.reset();
  s.onChanged.Clear();
}

}  // namespace kemu
