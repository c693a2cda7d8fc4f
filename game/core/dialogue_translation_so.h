#pragma once
// An authored translation of one Spanish dialogue asset. It names its source
// by the source asset's stable id, so a renamed or retitled dialogue keeps its
// translation and two dialogues with equal names never share one. JSON shape:
//   { "sourceDialogue": "<asset id>",
//     "characterNameEN": "", "characterNameDE": "", "characterNameRA": "",
//     "voiceES": "<clip path>", "voiceEN": "", "voiceDE": "",
//     "lines": [ { "textEN": "", "textDE": "", "textRA": "" }, ... ] }
// Blank fields fall back to the Spanish source. A typed asset (ReadAsset):
// a field of the wrong type makes the file an error naming it.

#include <string>
#include <string_view>
#include <vector>

#include "game/core/dialogue_language.h"

namespace engine {
class AssetReader;
}

namespace kemu {

struct DialogueTranslationSO {
  struct TranslatedLine {
    std::string textEN;
    std::string textDE;
    std::string textRA;
  };

  std::string name;            // the asset's name (file name without extension)
  std::string sourceDialogue;  // asset id of the translated dialogue; empty: translates nothing
  std::string characterNameEN;
  std::string characterNameDE;
  std::string characterNameRA;
  std::string voiceES;  // clip paths; empty: none
  std::string voiceEN;
  std::string voiceDE;
  std::vector<TranslatedLine> lines;  // element i translates source line i

  // `sourceName` is the source dialogue's own speaker name (empty when missing).
  std::string GetCharacterName(DialogueLanguage language, std::string_view sourceName) const;
  std::string GetLineText(DialogueLanguage language, int lineIndex, std::string_view originalText) const;
  // A clip path; empty means none (there is no Raramuri recording).
  std::string GetVoiceClip(DialogueLanguage language) const;
};

void ReadAsset(engine::AssetReader& reader, DialogueTranslationSO& translation);

}  // namespace kemu
