#include "game/core/ui_string_table_so.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace kemu {
std::string JsonText(const nlohmann::json& obj, const char* field) {
  auto it = obj.find(field);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

const std::string& UIStringTableSO::Entry::Get(DialogueLanguage language) const {
  if (language == DialogueLanguage::German && !IsBlank(de)) return de;
  if (language == DialogueLanguage::English && !IsBlank(en)) return en;
  return es;
}

std::optional<UIStringTableSO> UIStringTableSO::FromJson(std::string_view assetName, const nlohmann::json& doc) {
  if (!doc.is_array()) {
    engine::Log::Warning("[UIStrings] La tabla '" + std::string(assetName) +
                         "' no es una lista JSON de filas {key, es, en, de}; se ignora.");
    return std::nullopt;
  }
  UIStringTableSO table;
  table.name = std::string(assetName);
  for (const auto& row : doc) {
    if (!row.is_object()) continue;
    table.entries.push_back({JsonText(row, "key"), JsonText(row, "es"), JsonText(row, "en"), JsonText(row, "de")});
  }
  return table;
}

}  // namespace kemu
