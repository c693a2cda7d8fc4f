/*
 * Reads rows of translated texts from an asset and picks the cell for a language, falling back to
 * Spanish.
 */
#include "game/core/ui_string_table_so.h"

#include "engine/store/asset_reader.h"

namespace kemu {

// Empty text counts as blank too, since the search finds nothing.
bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

const std::string& UIStringTableSO::Entry::Get(DialogueLanguage language) const {
  if (language == DialogueLanguage::German && !IsBlank(de)) return de;
  if (language == DialogueLanguage::English && !IsBlank(en)) return en;
  // Spanish is returned even when blank, so callers must test the result.
  return es;
}

void ReadAsset(engine::AssetReader& r, UIStringTableSO& table) {
  table.name = r.name();
  r.Items([&table](engine::AssetReader& row, std::size_t) {
    UIStringTableSO::Entry& e = table.entries.emplace_back();
    row.String("key", e.key);
    row.String("es", e.es);
    row.String("en", e.en);
    row.String("de", e.de);
  });
}

}  // namespace kemu
