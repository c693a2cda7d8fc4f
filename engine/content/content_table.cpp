/*
 * Reads the catalogue's table from JSON. Its two members have the same shape, so one helper reads
 * both and is told only which map to fill and how to word its error.
 */
#include "engine/content/content_table.h"

#include <string_view>

namespace engine {
namespace {

// Reads one member of address -> non-empty text; `what` names the text in the error.
void ReadAddresses(AssetReader& reader, const char* member, std::string_view what,
                   std::map<std::string, std::string, std::less<>>& out) {
  // Stops at the first bad entry; entries read before it stay in `out`.
  reader.Object(member, [&out, what](AssetReader& entries) {
    for (const auto& entry : entries.value().items()) {
      const std::string& address = entry.key();
      if (address.empty()) {
        entries.Fail("", "an address is empty");
        return;
      }
      std::string target;
      if (!entries.String(address, target)) return;
      if (target.empty()) {
        // The failure is reported under the address, with `what` completing the sentence, as in
        // "expected the path of an object template".
        entries.Fail(address, "expected " + std::string(what));
        return;
      }
      out.emplace(address, std::move(target));
    }
  });
}

}  // namespace

void ReadAsset(AssetReader& reader, ContentTable& asset) {
  // The helper returns nothing, so the scenes are read even when the templates stopped at an
  // error.
  ReadAddresses(reader, "templates", "the path of an object template", asset.templates);
  ReadAddresses(reader, "scenes", "the name of a registered scene", asset.scenes);
}

}  // namespace engine
