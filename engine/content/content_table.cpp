#include "engine/content/content_table.h"

namespace engine {

void ReadAsset(AssetReader& reader, ContentTable& asset) {
  reader.Object("templates", [&asset](AssetReader& entries) {
    for (const auto& entry : entries.value().items()) {
      const std::string& address = entry.key();
      if (address.empty()) {
        entries.Fail("", "an address is empty");
        return;
      }
      std::string templatePath;
      if (!entries.String(address, templatePath)) return;
      if (templatePath.empty()) {
        entries.Fail(address, "expected the path of an object template");
        return;
      }
      asset.templates.emplace(address, std::move(templatePath));
    }
  });
}

}  // namespace engine
