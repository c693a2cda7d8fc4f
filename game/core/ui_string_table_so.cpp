#include "game/core/ui_string_table_so.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"

namespace kemu {
namespace {

std::string Cell(const nlohmann::json& row, const char* field) {
  auto it = row.find(field);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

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
    table.entries.push_back({Cell(row, "key"), Cell(row, "es"), Cell(row, "en"), Cell(row, "de")});
  }
  return table;
}

}  // namespace kemu
