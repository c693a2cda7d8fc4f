/*
 * Keeps the chosen language in one process-wide state, filled from the preferences on first use,
 * so that SetLanguage compares a new choice with the stored one and not with the Spanish default.
 */
#include "game/core/localization_settings.h"

#include "engine/store/preference_store.h"

namespace kemu {
namespace {

struct SettingsState {
  DialogueLanguage current = DialogueLanguage::Spanish;
  bool loaded = false;
  engine::Event<DialogueLanguage> changed;
};

SettingsState& State() {
  static SettingsState state;
  return state;
}

void EnsureLoaded() {
  auto& s = State();
  if (s.loaded) return;
  s.loaded = true;
  const int stored = engine::Prefs::GetInt(LocalizationSettings::PrefKey, 0);
  // The range is tested before the cast, so a stored 7 or -1 gives Spanish instead of an invalid
  // enum value.
  s.current = (stored >= 0 && stored <= 3) ? static_cast<DialogueLanguage>(stored) : DialogueLanguage::Spanish;
}

}  // namespace

DialogueLanguage LocalizationSettings::CurrentLanguage() {
  EnsureLoaded();
  return State().current;
}

void LocalizationSettings::SetLanguage(DialogueLanguage language) {
  EnsureLoaded();
  auto& s = State();
  if (language == s.current) return;
  s.current = language;
  engine::Prefs::SetInt(PrefKey, static_cast<int>(language));
  engine::Prefs::Save();
  s.changed.InvokeIsolated("[LocalizationSettings] OnLanguageChanged", language);
}

engine::Event<DialogueLanguage>& LocalizationSettings::OnLanguageChanged() { return State().changed; }

void LocalizationSettings::ResetStatics() {
  auto& s = State();
  s.current = DialogueLanguage::Spanish;
  s.loaded = false;
  // Listeners are dropped as well and must subscribe again; the preference is read anew on the
  // next use.
  s.changed.Clear();
}

}  // namespace kemu
