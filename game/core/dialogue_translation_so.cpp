#include "game/core/dialogue_translation_so.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "game/core/ui_string_table_so.h"

namespace kemu {
namespace {

const std::string& Pick(const std::string& translated, const std::string& fallback) {
  return IsBlank(translated) ? fallback : translated;
}

}  // namespace

std::string DialogueTranslationSO::GetCharacterName(DialogueLanguage language, std::string_view sourceName) const {
  std::string source(sourceName);
  switch (language) {
    case DialogueLanguage::English:
      return Pick(characterNameEN, source);
    case DialogueLanguage::German:
      return Pick(characterNameDE, source);
    case DialogueLanguage::Raramuri:
      return Pick(characterNameRA, source);
    case DialogueLanguage::Spanish:
      break;
  }
  return source;
}

std::string DialogueTranslationSO::GetLineText(DialogueLanguage language, int lineIndex,
                                               std::string_view originalText) const {
  std::string original(originalText);
  if (language == DialogueLanguage::Spanish || lineIndex < 0 || lineIndex >= static_cast<int>(lines.size()))
    return original;
  const TranslatedLine& line = lines[static_cast<std::size_t>(lineIndex)];
  switch (language) {
    case DialogueLanguage::English:
      return Pick(line.textEN, original);
    case DialogueLanguage::German:
      return Pick(line.textDE, original);
    case DialogueLanguage::Raramuri:
      return Pick(line.textRA, original);
    case DialogueLanguage::Spanish:
      break;
  }
  return original;
}

std::string DialogueTranslationSO::GetVoiceClip(DialogueLanguage language) const {
  switch (language) {
    case DialogueLanguage::English:
      return voiceEN.empty() ? voiceES : voiceEN;
    case DialogueLanguage::German:
      return voiceDE.empty() ? voiceES : voiceDE;
    case DialogueLanguage::Raramuri:
      return {};
    case DialogueLanguage::Spanish:
      break;
  }
  return voiceES;
}

std::optional<DialogueTranslationSO> DialogueTranslationSO::FromJson(std::string_view assetName,
                                                                     const nlohmann::json& doc) {
  if (!doc.is_object()) {
    engine::Log::Warning("[DialogueLocalization] La traduccion '" + std::string(assetName) +
                         "' no es un objeto JSON; se ignora.");
    return std::nullopt;
  }
  DialogueTranslationSO t;
  t.name = std::string(assetName);
  t.sourceDialogue = JsonText(doc, "sourceDialogue");
  t.characterNameEN = JsonText(doc, "characterNameEN");
  t.characterNameDE = JsonText(doc, "characterNameDE");
  t.characterNameRA = JsonText(doc, "characterNameRA");
  t.voiceES = JsonText(doc, "voiceES");
  t.voiceEN = JsonText(doc, "voiceEN");
  t.voiceDE = JsonText(doc, "voiceDE");
  if (auto it = doc.find("lines"); it != doc.end() && it->is_array())
    for (const auto& line : *it)
      t.lines.push_back({JsonText(line, "textEN"), JsonText(line, "textDE"), JsonText(line, "textRA")});
  return t;
}

}  // namespace kemu
