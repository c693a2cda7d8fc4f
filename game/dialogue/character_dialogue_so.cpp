/*
 * Fills a dialogue from its asset reader: the speaker's fields first, then one DialogueLine
 * appended per entry of "lines", then the id fallback and the portrait. The portrait comes last
 * because it needs the sprite path read earlier.
 */
#include "game/dialogue/character_dialogue_so.h"

#include "engine/base/log.h"
#include "engine/render/image_asset.h"
#include "engine/store/asset_reader.h"

namespace kemu {
namespace {

void ReadEmotion(engine::AssetReader& r, DialogueLine& line) {
  int emotion = 0;
  if (!r.Has("emotion") || !r.Int("emotion", emotion)) return;
  // Checked before the cast so no number outside the enum gets in: 5 is taken, while 6 or -1
  // leaves the line's default emotion in place.
  if (emotion < 0 || emotion >= kDialogueEmotionCount) {
    r.Warn("emotion", std::to_string(emotion) + " is not 0-5; Neutral is used.");
    return;
  }
  line.emotion = static_cast<DialogueEmotion>(emotion);
}

void ReadLine(engine::AssetReader& r, DialogueLine& line) {
  r.String("text", line.text);
  ReadEmotion(r, line);
  r.Number("overrideTextSpeed", line.overrideTextSpeed);
  r.String("voiceClip", line.voiceClip);
  r.String("textKey", line.textKey);
  r.Strings("textArgs", line.textArgs);
}

void ReadPortrait(engine::AssetReader& r, CharacterDialogueSO& d) {
  // An empty path means no portrait was asked for, so nothing is logged.
  if (d.characterSpritePath.empty()) return;
  const auto image = engine::LoadAsset<engine::ImageAsset>(r.folder(), d.characterSpritePath);
  if (image.ok()) {
    d.characterSprite = image.asset->sprite;
    return;
  }
  engine::Log::Error("[Assets] " + r.Where("characterSprite") + ": " + image.error +
                     "; the dialogue shows no portrait.");
}

}  // namespace

void ReadAsset(engine::AssetReader& r, CharacterDialogueSO& d) {
  r.String("id", d.id);
  r.String("characterName", d.characterName);
  r.String("characterSprite", d.characterSpritePath);
  r.Bool("isInformational", d.isInformational);
  r.String("characterNameKey", d.characterNameKey);
  r.Color("nameColor", d.nameColor);
  r.Objects("lines", [&d](engine::AssetReader& line, std::size_t) { ReadLine(line, d.lines.emplace_back()); });
  // After a failed read the fallback id and the portrait are skipped, so no image is loaded for
  // it.
  if (!r.ok()) return;
  if (d.id.empty()) {
    r.Warn("id", "missing; the asset's name stands in. Add an id so translations, buildings and routes can name it.");
    d.id = r.name();
  }
  ReadPortrait(r, d);
}

}  // namespace kemu
