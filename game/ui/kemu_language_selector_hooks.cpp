/*
 * Holds one process-wide set of probes and answers for back navigation through them, treating an
 * unset probe as false before calling it.
 */
#include "game/ui/kemu_language_selector_hooks.h"

namespace kemu {

KemuLanguageSelectorHooks& KemuLanguageSelectorHooks::Get() {
  static KemuLanguageSelectorHooks probes;
  return probes;
}

bool KemuLanguageSelectorHooks::PanelAbierto() {
  const auto& probe = Get().panelAbierto;
  return probe && probe();
}

bool KemuLanguageSelectorHooks::CerradoPorAtrasEsteFrame() {
  const auto& probe = Get().cerradoPorAtrasEsteFrame;
  return probe && probe();
}

}  // namespace kemu
