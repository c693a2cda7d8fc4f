#pragma once
// The score of the running minigame and the player's best score for it. Bests
// are kept per player and per minigame ("context") in the preference store;
// a minigame opened with no context keeps its best in memory only.

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/event.h"

namespace kemu {

class MinigameSessionScore {
 public:
  static constexpr const char* PrefijoClave = "kemu.mejorpuntaje.u";
  // Device-wide bests from before they were kept per player.
  static constexpr const char* PrefijoClaveAntigua = "kemu.mejorpuntaje.";

  static int Current();
  static int Best();
  static const std::optional<std::string>& Context();
  // Raised with the new Current by Reset, SetContext and every Add that changes it.
  static engine::Event<int>& OnChanged();

  // Current back to 0; Best and Context stay, so the chrome still shows the best.
  static void Reset();
  // An empty key means no context. Moves an older device-wide best to the
  // signed-in player once, then loads the player's best for the context.
  static void SetContext(std::string_view key);
  // Adds (or with a negative value takes away) points; a new best is saved at once.
  static void Add(int points);

  // Start-up reset: no score, no context, no listeners.
  static void Reiniciar();

 private:
  // The current player's key; players not signed in share the key of id 0.
  static std::string ClaveMejor(std::string_view context);
  static void MigrarClaveAntigua(std::string_view context);
};

}  // namespace kemu
