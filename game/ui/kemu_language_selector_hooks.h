#pragma once
// The language selector as back navigation sees it. The selector is not in
// the game yet; when it comes it fills these probes while it is enabled and
// clears them when it is disabled. Unset, there is no selector: its panel is
// never open and no back press closed it.

#include <functional>

namespace kemu {

struct KemuLanguageSelectorHooks {
  std::function<bool()> panelAbierto;              // its panel is open; default none
  std::function<bool()> cerradoPorAtrasEsteFrame;  // it closed its panel on this frame's back press; default none

  static KemuLanguageSelectorHooks& Get();
  // Both unset again.
  static void Reset() { Get() = {}; }

  static bool PanelAbierto();
  static bool CerradoPorAtrasEsteFrame();
};

}  // namespace kemu
