#pragma once
// An authored UI string table: rows of one interface text in three languages.
// Stored as a JSON array of rows {"key", "es", "en", "de"}; a missing or blank
// cell means the text is not translated.

#include <optional>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/dialogue_language.h"

namespace kemu {

struct UIStringTableSO {
  // Cada fila es un texto de la interfaz en los tres idiomas.
  struct Entry {
    std::string key;  // screen, a dot, element: "menu.jugar"
    std::string es;
    std::string en;
    std::string de;
    // The German or English cell when asked for and not blank, else Spanish.
    const std::string& Get(DialogueLanguage language) const;
  };

  std::string name;  // the asset's name (file name without extension)
  std::vector<Entry> entries;

  // Nothing (and a warning naming the asset) when the text is not a table.
  static std::optional<UIStringTableSO> FromJson(std::string_view assetName, const nlohmann::json& doc);
};

bool IsBlank(std::string_view text);
// The string at `field` of a JSON object; empty when absent or not a string.
std::string JsonText(const nlohmann::json& obj, const char* field);

}  // namespace kemu
