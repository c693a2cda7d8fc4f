/*
 * Reads and parses the file, then checks the result from fatal to tolerable. An unreadable file, a
 * bad header or a lack of polylines ends the load; skipped points only print a warning.
 */
#include "tools/street_network_file.h"

#include <iostream>

#include "engine/base/text_excerpt.h"
#include "engine/store/regular_file.h"
#include "game/routes/baked_asset_text.h"

namespace kemu::tools {

std::optional<BakedStreetNetworkData> LoadStreetNetworkFile(const std::string& path, std::string_view tool) {
  const engine::RegularFileRead read = engine::ReadRegularFile(path, BakedAssetText::kMaxFileBytes);
  if (!read.ok()) {
    std::cerr << tool << ": cannot read street-network file: " << read.message << "\n";
    return std::nullopt;
  }
  const std::string name = engine::QuotedName(path);
  StreetNetworkParse parse = ParseStreetNetwork(*read.text);
  if (parse.status == StreetNetworkParseStatus::BadHeader) {
    std::cerr << tool << ": " << name << ": " << parse.error << "\n";
    return std::nullopt;
  }
  if (!parse.network.Available()) {
    std::cerr << tool << ": " << name << " holds no street polylines\n";
    return std::nullopt;
  }
  // A network without polylines has already returned, so this warning accompanies a usable one.
  if (parse.droppedTokens > 0) {
    std::cerr << tool << ": " << name << ": skipped " << parse.droppedTokens << " malformed points, the first on line "
              << parse.firstDroppedLine << ": \"" << engine::TextExcerpt(parse.firstDroppedToken) << "\"\n";
  }
  // The network is a member of a local, which a plain return would copy; the move avoids that.
  return std::move(parse.network);
}

}  // namespace kemu::tools
