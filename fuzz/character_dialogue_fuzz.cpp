// Authored dialogue assets: any text gives a dialogue or an error naming the
// file, and each line's text lays out as the typewriter shows it.

#include "engine/ui/canvas/rich_text_model.h"
#include "fuzz/fuzz_support.h"
#include "game/dialogue/character_dialogue_so.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = fuzzing::ParseAsAsset<kemu::CharacterDialogueSO>("KeMuDialogues/fuzz_dialogue.json", data, size);
  if (!result.ok()) return 0;
  fuzzing::Require(!result.asset->id.empty(), "a dialogue read has an id");
  for (const kemu::DialogueLine& line : result.asset->lines) {
    const engine::RichTextModel model = engine::RichTextModel::Parse(line.text);
    fuzzing::Require(model.characterCount() <= static_cast<int>(engine::DecodeUtf8(line.text).size()),
                     "tags never add characters");
  }
  return 0;
}
