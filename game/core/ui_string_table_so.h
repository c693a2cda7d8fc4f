#pragma once
// An authored UI string table: rows of one interface text in three languages.
// Stored as a JSON array of rows {"key", "es", "en", "de"}; a missing or blank
// cell means the text is not translated. A typed asset (ReadAsset): a row
// that is no object or a cell that is no text makes the file an error naming
// it.

#include <string>
#include <string_view>
#include <vector>

#include "game/core/dialogue_language.h"

namespace engine {
class AssetReader;
}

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
};

void ReadAsset(engine::AssetReader& reader, UIStringTableSO& table);

bool IsBlank(std::string_view text);

}  // namespace kemu
