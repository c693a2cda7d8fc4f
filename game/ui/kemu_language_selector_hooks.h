#pragma once
// The language selector as back navigation sees it. An enabled selector
// points these probes at its shared state; the last one disabled clears them
// (once the frame of a back press it took is over). Unset, there is no
// selector: its panel is never open and no back press closed it.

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
