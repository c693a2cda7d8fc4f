#include "game/dialogue/character_dialogue_so.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace kemu {
namespace {

using nlohmann::json;

struct Reader {
  std::string asset;
  std::string error;

  bool Fail(const std::string& what) {
    if (error.empty()) error = "[CharacterDialogueSO] '" + asset + "': " + what;
    return false;
  }

  bool String(const json& o, const char* field, std::string& out) {
    if (!o.contains(field) || o[field].is_null()) return true;
    if (!o[field].is_string()) return Fail(std::string("'") + field + "' must be a text.");
    out = o[field].get<std::string>();
    return true;
  }

  bool Bool(const json& o, const char* field, bool& out) {
    if (!o.contains(field) || o[field].is_null()) return true;
    if (!o[field].is_boolean()) return Fail(std::string("'") + field + "' must be true or false.");
    out = o[field].get<bool>();
    return true;
  }

  bool Color(const json& o, const char* field, engine::Color& out) {
    if (!o.contains(field) || o[field].is_null()) return true;
    const json& c = o[field];
    if (!c.is_array() || c.size() != 4) return Fail(std::string("'") + field + "' must be [r, g, b, a] from 0 to 1.");
    float v[4];
    for (std::size_t i = 0; i < 4; ++i) {
      if (!c[i].is_number()) return Fail(std::string("'") + field + "' must hold four numbers.");
      v[i] = engine::Clamp01(c[i].get<float>());
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
  }

  bool Line(const json& o, std::size_t index, DialogueLine& line) {
    const std::string where = "line " + std::to_string(index) + ": ";
    if (!o.is_object()) return Fail(where + "must be an object.");
    if (!String(o, "text", line.text) || !String(o, "voiceClip", line.voiceClip) || !String(o, "textKey", line.textKey))
      return false;
    if (o.contains("emotion") && !o["emotion"].is_null()) {
      if (!o["emotion"].is_number_integer()) return Fail(where + "'emotion' must be a number from 0 to 5.");
      const int e = o["emotion"].get<int>();
      if (e < 0 || e >= kDialogueEmotionCount) {
        engine::Log::Warning("[CharacterDialogueSO] '" + asset + "' " + where + "emotion " + std::to_string(e) +
                             " is not 0-5; Neutral is used.");
      } else {
        line.emotion = static_cast<DialogueEmotion>(e);
      }
    }
    if (o.contains("overrideTextSpeed") && !o["overrideTextSpeed"].is_null()) {
      if (!o["overrideTextSpeed"].is_number())
        return Fail(where + "'overrideTextSpeed' must be seconds per character.");
      line.overrideTextSpeed = o["overrideTextSpeed"].get<float>();
    }
    if (o.contains("textArgs") && !o["textArgs"].is_null()) {
      if (!o["textArgs"].is_array()) return Fail(where + "'textArgs' must be a list of texts.");
      for (const auto& a : o["textArgs"]) {
        if (!a.is_string()) return Fail(where + "'textArgs' must be a list of texts.");
        line.textArgs.push_back(a.get<std::string>());
      }
    }
    return true;
  }
};

}  // namespace

CharacterDialogueLoadResult ParseCharacterDialogue(const json& o, std::string_view assetName) {
  Reader r{std::string(assetName), {}};
  auto d = std::make_shared<CharacterDialogueSO>();
  if (!o.is_object()) {
    r.Fail("the file must hold one JSON object.");
    return {nullptr, r.error};
  }
  bool ok = r.String(o, "id", d->id) && r.String(o, "characterName", d->characterName) &&
            r.String(o, "characterSprite", d->characterSpritePath) &&
            r.Bool(o, "isInformational", d->isInformational) && r.String(o, "characterNameKey", d->characterNameKey) &&
            r.Color(o, "nameColor", d->nameColor);
  if (ok && o.contains("lines") && !o["lines"].is_null()) {
    if (!o["lines"].is_array()) ok = r.Fail("'lines' must be a list of lines.");
    for (std::size_t i = 0; ok && i < o["lines"].size(); ++i) {
      DialogueLine line;
      ok = r.Line(o["lines"][i], i, line);
      if (ok) d->lines.push_back(std::move(line));
    }
  }
  if (!ok) return {nullptr, r.error};
  if (d->id.empty()) {
    engine::Log::Warning("[CharacterDialogueSO] '" + r.asset +
                         "' has no 'id'; its asset name is used. Add an id so "
                         "translations, buildings and routes can name it.");
    d->id = r.asset;
  }
  return {d, {}};
}

CharacterDialogueLoadResult ParseCharacterDialogueText(std::string_view text, std::string_view assetName) {
  json o = json::parse(text, nullptr, false);
  if (o.is_discarded()) return {nullptr, "[CharacterDialogueSO] '" + std::string(assetName) + "': not valid JSON."};
  return ParseCharacterDialogue(o, assetName);
}

CharacterDialogueLoadResult LoadCharacterDialogueFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string name = std::filesystem::path(path).stem().string();
  if (!in) return {nullptr, "[CharacterDialogueSO] cannot read '" + path + "'."};
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseCharacterDialogueText(ss.str(), name);
}

}  // namespace kemu
