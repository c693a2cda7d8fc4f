#pragma once
// The street-network file a command-line tool is given, read and parsed as the
// game reads its baked network, with the problems said on standard error
// under the tool's name.

#include <optional>
#include <string>
#include <string_view>

#include "game/routes/baked_street_network.h"

namespace kemu::tools {

// The network with at least one polyline, or none after a line on stderr
// ("<tool>: cannot read street-network file: ..."). Malformed points that
// were skipped are reported but do not fail the read.
std::optional<BakedStreetNetworkData> LoadStreetNetworkFile(const std::string& path, std::string_view tool);

}  // namespace kemu::tools
