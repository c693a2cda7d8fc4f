// Content tables: any text gives a table or an error naming the file, and a
// table read has no empty address, template path or scene name for the
// catalogue to trip on.

#include "engine/content/content_table.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto table = fuzzing::ParseAsAsset<engine::ContentTable>("KeMuContent/fuzz_table.json", data, size);
  if (!table.ok()) return 0;
  for (const auto& [address, path] : table.asset->templates)
    fuzzing::Require(!address.empty() && !path.empty(), "every entry has an address and a template path");
  for (const auto& [address, scene] : table.asset->scenes)
    fuzzing::Require(!address.empty() && !scene.empty(), "every scene entry has an address and a scene name");
  return 0;
}
