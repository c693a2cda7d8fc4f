/*
 * Chooses the name, line or voice clip to show for one translated dialogue in a given language.
 * ReadAsset fills the fields, and the const getters then only read them. Names and lines pass
 * through Pick, so a blank entry yields the caller's source text, while a missing voice clip falls
 * back to the Spanish clip held in the translation itself.
 */
#include "game/core/dialogue_translation_so.h"

#include "engine/store/asset_reader.h"
#include "game/core/ui_string_table_so.h"

namespace kemu {
namespace {

// Returns a reference to one of its two arguments, so both must outlive the use of the result. The
// getters copy it straight into their return value.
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
  // A translation may have fewer lines than its source: with 3 translated lines, index 3 shows the
  // original text.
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
    // Answers none even when voiceES is set, so Spanish audio does not play under Raramuri text.
    case DialogueLanguage::Raramuri:
      return {};
    case DialogueLanguage::Spanish:
      break;
  }
  return voiceES;
}

void ReadAsset(engine::AssetReader& r, DialogueTranslationSO& t) {
  t.name = r.name();
  r.String("sourceDialogue", t.sourceDialogue);
  r.String("characterNameEN", t.characterNameEN);
  r.String("characterNameDE", t.characterNameDE);
  r.String("characterNameRA", t.characterNameRA);
  r.String("voiceES", t.voiceES);
  r.String("voiceEN", t.voiceEN);
  r.String("voiceDE", t.voiceDE);
  // Each object appends one element, blank texts included, because getters match lines by
  // position. Existing elements are not cleared, so the target should start empty.
  r.Objects("lines", [&t](engine::AssetReader& line, std::size_t) {
    DialogueTranslationSO::TranslatedLine& l = t.lines.emplace_back();
    line.String("textEN", l.textEN);
    line.String("textDE", l.textDE);
    line.String("textRA", l.textRA);
  });
}

}  // namespace kemu
