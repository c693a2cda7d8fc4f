#pragma once
// Text of the authored route assets by resource path (for example
// "KeMuRoutes/StreetNetwork"): from the running engine's resources, or, for
// tools without an engine, from the file of that path under the game's
// resources folder (with ".txt" or ".json"). Tests may set their own reader.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kemu {

// Returns the asset's text, or nothing when there is no such asset.
using AssetTextReader = std::function<std::optional<std::string>(std::string_view resourcePath)>;

class BakedAssetText {
 public:
  static std::optional<std::string> Read(std::string_view resourcePath);
  // Replaces the reader and returns the previous one; an empty reader restores
  // reading from the resources folder.
  static AssetTextReader SetReader(AssetTextReader reader);
  // `folder`/`resourcePath` + ".txt", else + ".json", else the path as given.
  static std::optional<std::string> ReadFromFolder(const std::filesystem::path& folder, std::string_view resourcePath);
  // The whole file, or nothing when it cannot be opened or read, is not a
  // regular file or is larger than kMaxFileBytes.
  static std::optional<std::string> ReadFile(const std::filesystem::path& file);

  // The whole of Monaco's walkable streets is 0.6 MB.
  static constexpr std::uint64_t kMaxFileBytes = 256u << 20;
};

}  // namespace kemu
