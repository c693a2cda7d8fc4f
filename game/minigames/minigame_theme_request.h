#pragma once
// The theme id a launcher hands to the next minigame scene, read by the
// scene's theme applier when it wakes.

#include <optional>
#include <string>
#include <string_view>

namespace kemu {

class MinigameThemeRequest {
 public:
  static const std::optional<std::string>& Pending();
  // An empty id asks for no theme.
  static void Set(std::string_view id);
  static void Clear();
  static void Reiniciar();
};

}  // namespace kemu
