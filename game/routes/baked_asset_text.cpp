/*
 * Finds the text of a route asset in the first source that applies: a reader that was set, the
 * running engine's resources, or the shipped folder. Read picks the source, and ReadFromFolder and
 * ReadFile do the work for the last one.
 */
#include "game/routes/baked_asset_text.h"

#include "engine/store/regular_file.h"
#include "engine/store/resources.h"

#include <system_error>

namespace kemu {
namespace {

AssetTextReader& CurrentReader() {
  static AssetTextReader reader;
  return reader;
}

}  // namespace

std::optional<std::string> BakedAssetText::Read(std::string_view resourcePath) {
  if (const AssetTextReader& reader = CurrentReader()) return reader(resourcePath);
  // In the game, the engine's resources (loaded once and shared); tools that run
  // without an engine read the shipped folder.
  if (engine::ResourceFolder* resources = engine::Resources::CurrentOrNull()) {
    // With an engine running its answer is final: a missing asset gives nothing and the folder is
    // not tried.
    if (engine::TextAssetPtr asset = resources->LoadText(resourcePath)) return asset->text;
    return std::nullopt;
  }
  return ReadFromFolder(KEMU_RESOURCES_DIR, resourcePath);
}

AssetTextReader BakedAssetText::SetReader(AssetTextReader reader) {
  // The slot is assigned right after the move, so its moved-from state is never read.
  AssetTextReader previous = std::move(CurrentReader());
  CurrentReader() = std::move(reader);
  return previous;
}

std::optional<std::string> BakedAssetText::ReadFromFolder(const std::filesystem::path& folder,
                                                          std::string_view resourcePath) {
  const std::filesystem::path base = folder / std::filesystem::path(resourcePath);
  for (const char* extension : {".txt", ".json", ""}) {
    std::filesystem::path file = base;
    // Appends to the name instead of replacing an extension, so "KeMuRoutes/StreetNetwork" becomes
    // "KeMuRoutes/StreetNetwork.txt" and a dot already in the name survives.
    file += extension;
    std::error_code ec;
    // The overload with an error code returns false for a missing path instead of throwing, and
    // the loop goes on.
    if (std::filesystem::is_regular_file(file, ec)) return ReadFile(file);
  }
  return std::nullopt;
}

std::optional<std::string> BakedAssetText::ReadFile(const std::filesystem::path& file) {
  return engine::ReadRegularFile(file.string(), kMaxFileBytes).text;
}

}  // namespace kemu
