// Authored dialogue assets: any text gives a dialogue or an error naming the
// asset, and each line's text lays out as the typewriter shows it.

#include "engine/ui/canvas/rich_text_model.h"
#include "fuzz/fuzz_support.h"
#include "game/dialogue/character_dialogue_so.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kemu::CharacterDialogueLoadResult result =
      kemu::ParseCharacterDialogueText(fuzzing::AsText(data, size), "fuzz_dialogue");
  fuzzing::Require(result.ok() == result.error.empty(), "a dialogue is read or says why not");
  if (!result.ok()) {
    fuzzing::Require(result.error.find("'fuzz_dialogue'") != std::string::npos, "a dialogue error names the asset");
    return 0;
  }
  fuzzing::Require(!result.dialogue->id.empty(), "a dialogue read has an id");
  for (const kemu::DialogueLine& line : result.dialogue->lines) {
    const engine::RichTextModel model = engine::RichTextModel::Parse(line.text);
    fuzzing::Require(model.characterCount() <= static_cast<int>(engine::DecodeUtf8(line.text).size()),
                     "tags never add characters");
  }
  return 0;
}
