// Dialogue translations, read as the game reads them (a typed asset): every
// field falls back to the Spanish source when it is missing.

#include "engine/ui/canvas/rich_text_model.h"
#include "fuzz/fuzz_support.h"
#include "game/core/dialogue_translation_so.h"

namespace {

// Parses the input once, then asks the asset for a speaker name, a voice clip and line texts in
// each language of this table, and stops the run when a name or a line text comes back empty. Only
// languages entered here are checked.
constexpr kemu::DialogueLanguage kLanguages[] = {kemu::DialogueLanguage::Spanish, kemu::DialogueLanguage::English,
                                                 kemu::DialogueLanguage::German, kemu::DialogueLanguage::Raramuri};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = fuzzing::ParseAsAsset<kemu::DialogueTranslationSO>(
      "KeMuLocalization/Dialogues/fuzz_translation.json", data, size);
  if (!result.ok()) return 0;
  const kemu::DialogueTranslationSO* translation = result.asset.get();
  fuzzing::Require(translation->name == "fuzz_translation", "a translation is named after its file");
  const int lineCount = static_cast<int>(translation->lines.size());
  for (const kemu::DialogueLanguage language : kLanguages) {
    fuzzing::Require(!translation->GetCharacterName(language, "Nubaro").empty(), "a speaker always has a name");
    translation->GetVoiceClip(language);
    // Starts one before the first line and ends one past the last: with 2 lines, i is -1, 0, 1 and
    // 2. Those outer indexes must give a text too.
    for (int i = -1; i <= lineCount; ++i) {
      const std::string text = translation->GetLineText(language, i, "original");
      fuzzing::Require(!text.empty(), "a line always has a text");
      engine::RichTextModel::Parse(text);
    }
  }
  return 0;
}
