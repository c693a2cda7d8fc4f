/*
 * Finds the translated speaker name, line text and voice clip of a dialogue by its asset id. The
 * three lookups go through GetTranslation to one table, loaded on first use and kept until
 * ResetStatics. Names and lines try a UI string key first and fall back to the original text when
 * there is no translation.
 */
#include "game/core/dialogue_localization.h"

#include <map>
#include <optional>

#include "engine/store/asset_reader.h"
#include "game/core/localization_settings.h"
#include "game/core/ui_strings.h"

namespace kemu {
namespace {

using Lookup = std::map<std::string, std::shared_ptr<const DialogueTranslationSO>, std::less<>>;

std::optional<Lookup>& LookupSlot() {
  static std::optional<Lookup> lookup;
  return lookup;
}

const Lookup& Table() {
  auto& slot = LookupSlot();
  if (slot) return *slot;
  // The table exists from here on, so an empty one, as when there is no resource folder, is also
  // kept and not loaded again before ResetStatics.
  slot.emplace();
  engine::ResourceFolder* folder = engine::Resources::Current();
  if (folder == nullptr) return *slot;
  for (auto& t : engine::LoadAllAssets<DialogueTranslationSO>(*folder, DialogueLocalization::ResourcesPath)) {
    if (t->sourceDialogue.empty()) continue;
    slot->try_emplace(t->sourceDialogue, std::move(t));  // the first loaded wins
  }
  return *slot;
}

}  // namespace

const DialogueTranslationSO* DialogueLocalization::GetTranslation(std::string_view dialogueAssetId) {
  if (dialogueAssetId.empty()) return nullptr;
  const Lookup& table = Table();
  auto it = table.find(dialogueAssetId);
  // The table shares ownership of the translation, so the pointer can be used until ResetStatics
  // drops the table.
  return it == table.end() ? nullptr : it->second.get();
}

std::string DialogueLocalization::CharacterName(std::string_view assetId, std::string_view characterName,
                                                std::string_view characterNameKey) {
  // A key that UIStrings does not know falls through to the translation, whereas LineText uses any
  // key that is not empty.
  if (!characterNameKey.empty() && UIStrings::HasKey(characterNameKey)) return UIStrings::Get(characterNameKey);
  if (const auto* t = GetTranslation(assetId))
    return t->GetCharacterName(LocalizationSettings::CurrentLanguage(), characterName);
  return std::string(characterName);
}

std::string DialogueLocalization::LineText(std::string_view assetId, int lineIndex, std::string_view textKey,
                                           const std::vector<std::string>& textArgs, std::string_view originalText) {
  if (!textKey.empty()) return UIStrings::Format(textKey, textArgs);
  if (const auto* t = GetTranslation(assetId))
    return t->GetLineText(LocalizationSettings::CurrentLanguage(), lineIndex, originalText);
  return std::string(originalText);
}

std::string DialogueLocalization::VoiceClip(std::string_view assetId) {
  const auto* t = GetTranslation(assetId);
  return t ? t->GetVoiceClip(LocalizationSettings::CurrentLanguage()) : std::string();
}

void DialogueLocalization::ResetStatics() { LookupSlot().reset(); }

}  // namespace kemu
