#pragma once
// The current language, kept in the preference "KeMu.Language". Every change
// is saved before OnLanguageChanged is raised, so a listener that reads the
// store (or a crash inside a listener) never sees the old language persisted.

#include "engine/base/event.h"
#include "game/core/dialogue_language.h"

namespace kemu {

class LocalizationSettings {
 public:
  static constexpr const char* PrefKey = "KeMu.Language";

  static DialogueLanguage CurrentLanguage();
  static void SetLanguage(DialogueLanguage language);
  // Raised inside SetLanguage, listeners in subscription order.
  static engine::Event<DialogueLanguage>& OnLanguageChanged();

  static void ResetStatics();
};

}  // namespace kemu
