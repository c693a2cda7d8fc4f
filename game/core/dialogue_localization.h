#pragma once
// Finds the translation of a Spanish dialogue asset and the texts, names and
// voice to show in the current language. Translations are the assets under
// "KeMuLocalization/Dialogues", read once in asset-name order; when two
// translate the same dialogue the first wins. A dialogue is matched by its
// asset id, never by its name.
//
// The dialogue-shaped helpers accept any dialogue type with the fields
// `id` (the stable asset id), `characterName`, `characterNameKey` and `lines`, whose elements
// carry `textKey` and `textArgs` (a vector of strings; empty means none).

#include <string>
#include <string_view>
#include <vector>

#include "game/core/dialogue_translation_so.h"

namespace kemu {

class DialogueLocalization {
 public:
  static constexpr const char* ResourcesPath = "KeMuLocalization/Dialogues";

  // The translation of the dialogue with this asset id; nullptr when none.
  static const DialogueTranslationSO* GetTranslation(std::string_view dialogueAssetId);

  // The UI string of `characterNameKey` when the table has it; else the
  // translation's name for the current language; else `characterName`.
  static std::string CharacterName(std::string_view assetId, std::string_view characterName,
                                   std::string_view characterNameKey);
  // A line with a `textKey` shows its UI string formatted with `textArgs`;
  // else the translation's line; else `originalText`.
  static std::string LineText(std::string_view assetId, int lineIndex, std::string_view textKey,
                              const std::vector<std::string>& textArgs, std::string_view originalText);
  // The clip path for the current language; empty when there is no translation.
  static std::string VoiceClip(std::string_view assetId);

  template <typename Dialogue>
  static const DialogueTranslationSO* GetTranslation(const Dialogue* dialogue) {
    return dialogue ? GetTranslation(dialogue->id) : nullptr;
  }
  template <typename Dialogue>
  static std::string GetCharacterName(const Dialogue* dialogue) {
    if (!dialogue) return {};
    return CharacterName(dialogue->id, dialogue->characterName, dialogue->characterNameKey);
  }
  template <typename Dialogue>
  static std::string GetLineText(const Dialogue* dialogue, int lineIndex, std::string_view originalText) {
    if (!dialogue) return std::string(originalText);
    static const std::vector<std::string> kNone;
    const bool exists = lineIndex >= 0 && lineIndex < static_cast<int>(dialogue->lines.size());
    const auto& line = exists ? &dialogue->lines[static_cast<std::size_t>(lineIndex)] : nullptr;
    return LineText(dialogue->id, lineIndex, line ? std::string_view(line->textKey) : std::string_view(),
                    line ? line->textArgs : kNone, originalText);
  }
  template <typename Dialogue>
  static std::string GetVoiceClip(const Dialogue* dialogue) {
    return dialogue ? VoiceClip(dialogue->id) : std::string();
  }

  static void ResetStatics();
};

}  // namespace kemu
