// UI string tables, read as the game reads them (a typed asset), and every
// cell used as a format the way UIStrings::Format uses it.

#include "fuzz/fuzz_support.h"
#include "game/core/ui_string_table_so.h"
#include "game/core/ui_strings.h"

namespace {

constexpr kemu::DialogueLanguage kLanguages[] = {kemu::DialogueLanguage::Spanish, kemu::DialogueLanguage::English,
                                                 kemu::DialogueLanguage::German};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto table = fuzzing::ParseAsAsset<kemu::UIStringTableSO>("KeMuLocalization/UI/fuzz_table.json", data, size);
  if (!table.ok()) return 0;
  const std::vector<std::string> args = {"uno", "", "tres,\u00e1"};
  std::string formatted;
  for (const kemu::UIStringTableSO::Entry& entry : table.asset->entries) {
    for (const kemu::DialogueLanguage language : kLanguages) {
      const std::string& text = entry.Get(language);
      fuzzing::Require(&text == &entry.es || !kemu::IsBlank(text), "a blank translation falls back to Spanish");
      kemu::UIStrings::TryFormat(text, args, formatted);
    }
  }
  return 0;
}
