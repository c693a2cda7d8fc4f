#pragma once
// An authored dialogue: a speaker with a portrait and the lines in the order
// spoken. Authored dialogues are shared read-only assets (buildings, routes
// and translations refer to them by `id`); runtime dialogues are built in
// memory by whoever speaks them.
//
// JSON shape (resources/KeMuDialogues/<id>.json; missing fields keep their
// defaults):
//   { "id": "nubaro_bienvenida",            stable asset id, required
//     "characterName": "Nubaro",            speaker's name in Spanish
//     "characterSprite": "KeMuCharacters/nubaro",  portrait resource path, optional
//     "isInformational": false,             short notice without a voice
//     "characterNameKey": "",               UI-string key of the name, optional
//     "nameColor": [1, 1, 1, 1],            RGBA 0..1
//     "lines": [ { "text": "...", "emotion": 1, "overrideTextSpeed": 0,
//                  "voiceClip": "", "textKey": "", "textArgs": [] } ] }

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/math.h"
#include "engine/render/texture.h"
#include "game/dialogue/dialogue_line.h"

namespace kemu {

struct CharacterDialogueSO {
  std::string id;                                    // stable asset id; translations match on it
  std::string characterName;                         // the speaker's name in Spanish
  std::shared_ptr<engine::Sprite> characterSprite;   // portrait; absent hides it
  std::string characterSpritePath;                   // resource path the portrait comes from; empty: none
  std::vector<DialogueLine> lines;                   // in the order spoken
  bool isInformational = false;                      // a notice outside the narrative: no voice
  std::string characterNameKey;                      // UI-string key of the name; wins when the table has it
  engine::Color nameColor = engine::Color::white();  // name colour in the manager's own view

  bool IsValid() const { return !lines.empty(); }
};

using CharacterDialogueRef = std::shared_ptr<const CharacterDialogueSO>;

struct CharacterDialogueLoadResult {
  CharacterDialogueRef dialogue;  // null on failure
  std::string error;              // says what to fix; empty on success
  bool ok() const { return dialogue != nullptr; }
};

// Reads a dialogue from its JSON; `assetName` names the asset in messages and
// stands in for a missing id (with a warning).
CharacterDialogueLoadResult ParseCharacterDialogue(const nlohmann::json& json, std::string_view assetName);
CharacterDialogueLoadResult ParseCharacterDialogueText(std::string_view jsonText, std::string_view assetName);
CharacterDialogueLoadResult LoadCharacterDialogueFile(const std::string& path);

}  // namespace kemu
