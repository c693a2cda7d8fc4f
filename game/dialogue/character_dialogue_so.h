#pragma once
// An authored dialogue: a speaker with a portrait and the lines in the order
// spoken. Authored dialogues are shared read-only assets (buildings, routes
// and translations refer to them by `id`); runtime dialogues are built in
// memory by whoever speaks them.
//
// JSON shape (resources/KeMuDialogues/<stem>.json, a typed asset: loaded
// once per resources folder with engine::LoadAsset<CharacterDialogueSO>(path)
// and shared; missing fields keep their defaults):
//   { "id": "nubaro_bienvenida",            stable asset id; the file stem when missing (warned)
//     "characterName": "Nubaro",            speaker's name in Spanish
//     "characterSprite": "KeMuCharacters/nubaro",  portrait image path, optional
//     "isInformational": false,             short notice without a voice
//     "characterNameKey": "",               UI-string key of the name, optional
//     "nameColor": [1, 1, 1, 1],            RGBA 0..1
//     "lines": [ { "text": "...", "emotion": 1, "overrideTextSpeed": 0,
//                  "voiceClip": "", "textKey": "", "textArgs": [] } ] }
// A portrait that is missing or does not decode is logged as an error naming
// the image; the dialogue still loads and shows no portrait, since its lines
// are worth more than its picture. An emotion outside 0-5 is Neutral (warned).

#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/texture.h"
#include "game/dialogue/dialogue_line.h"

namespace engine {
class AssetReader;
}

namespace kemu {

struct CharacterDialogueSO {
  std::string id;                                    // stable asset id; translations match on it
  std::string characterName;                         // the speaker's name in Spanish
  std::shared_ptr<engine::Sprite> characterSprite;   // portrait, the whole image; absent hides it
  std::string characterSpritePath;                   // image path the portrait comes from; empty: none
  std::vector<DialogueLine> lines;                   // in the order spoken
  bool isInformational = false;                      // a notice outside the narrative: no voice
  std::string characterNameKey;                      // UI-string key of the name; wins when the table has it
  engine::Color nameColor = engine::Color::white();  // name colour in the manager's own view

  bool IsValid() const { return !lines.empty(); }
};

using CharacterDialogueRef = std::shared_ptr<const CharacterDialogueSO>;

// The typed-asset reader of a dialogue file.
void ReadAsset(engine::AssetReader& reader, CharacterDialogueSO& dialogue);

}  // namespace kemu
