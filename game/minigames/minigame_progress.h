#pragma once
// The progress shown on the minigame chrome's badge: a current and a total
// step with the UI string key of its label ("{0}" current, "{1}" total). A
// total of 0 hides the badge.

#include <string>
#include <string_view>

#include "engine/base/event.h"

namespace kemu {

class MinigameProgress {
 public:
  static constexpr const char* LabelKeyPorDefecto = "minijuego.nivel_de";

  static int Current();
  static int Total();
  static const std::string& LabelKey();
  static engine::Event<>& OnChanged();

  // Negative counts become 0; an empty key becomes the default label.
  static void Set(int current, int total, std::string_view labelKey);
  // Hides the badge; the label key stays.
  static void Clear();

  // Start-up reset: no progress, no listeners (the label key stays).
  static void Reiniciar();
};

}  // namespace kemu
