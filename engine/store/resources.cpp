#include "engine/store/resources.h"

#include "engine/base/log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Tried in this order by LoadText; the same set counts as text for LoadAll.
constexpr std::string_view kTextExtensions[] = {".json", ".txt", ""};

bool IsTextExtension(const fs::path& file) {
  const std::string ext = file.extension().string();
  return std::find(std::begin(kTextExtensions), std::end(kTextExtensions), ext) != std::end(kTextExtensions);
}

// A relative path with no ".." component. Checked before touching the disk;
// links that point out of the root are caught after resolving (Resolve).
bool IsSafeRelative(std::string_view path) {
  if (!path.empty() && path.front() == '/') return false;
  if (path.find('\0') != std::string_view::npos) return false;
  for (const auto& part : fs::path(path))
    if (part == "..") return false;
  return true;
}

std::string Normal(std::string_view path) {
  std::string normal = fs::path(path).lexically_normal().generic_string();
  while (!normal.empty() && normal.back() == '/') normal.pop_back();
  return normal == "." ? std::string() : normal;
}

std::string AssetName(const fs::path& file) {
  const std::string ext = file.extension().string();
  return (ext == ".json" || ext == ".txt") ? file.stem().string() : file.filename().string();
}

void LogRefused(std::string_view path) {
  Log::Error("[Resources] Refused the resource path '" + std::string(path) +
             "': resource paths are relative to the resources folder and may not contain '..'.");
}

}  // namespace

ResourceFolder::ResourceFolder(std::string root) : root_(std::move(root)) {
  std::error_code ec;
  canonicalRoot_ = fs::canonical(root_, ec).string();
  if (ec || !fs::is_directory(canonicalRoot_, ec)) {
    canonicalRoot_.clear();
    Log::Warning("[Resources] The resources folder '" + root_ +
                 "' does not exist; every asset will be missing. Point the engine at the game's resources folder.");
  }
}

std::optional<std::string> ResourceFolder::Resolve(std::string_view path) const {
  if (canonicalRoot_.empty()) return std::nullopt;
  std::error_code ec;
  const fs::path real = fs::canonical(fs::path(canonicalRoot_) / path, ec);
  if (ec) return std::nullopt;
  const std::string text = real.string();
  if (text != canonicalRoot_ && text.rfind(canonicalRoot_ + "/", 0) != 0) {
    Log::Error("[Resources] '" + std::string(path) +
               "' leads outside the resources folder through a link; "
               "it is not loaded. Keep resources inside '" +
               root_ + "'.");
    return std::nullopt;
  }
  return text;
}

TextAssetPtr ResourceFolder::LoadFile(const std::string& relativePath) {
  if (const auto it = loaded_.find(relativePath); it != loaded_.end()) return it->second;
  const std::optional<std::string> real = Resolve(relativePath);
  std::error_code ec;
  if (!real || !fs::is_regular_file(*real, ec)) return nullptr;
  std::ifstream in(*real, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    Log::Warning("[Resources] Could not read '" + *real + "'; the asset is treated as missing. Check its permissions.");
    return nullptr;
  }
  auto asset = std::make_shared<const TextAsset>(
      TextAsset{AssetName(fs::path(relativePath)), relativePath, std::move(text).str()});
  loaded_.emplace(relativePath, asset);
  return asset;
}

TextAssetPtr ResourceFolder::LoadText(std::string_view path) {
  if (path.empty() || !IsSafeRelative(path)) {
    LogRefused(path);
    return nullptr;
  }
  for (const std::string_view ext : kTextExtensions) {
    if (TextAssetPtr asset = LoadFile(Normal(std::string(path) + std::string(ext)))) return asset;
  }
  return nullptr;
}

std::vector<TextAssetPtr> ResourceFolder::LoadAll(std::string_view folder) {
  std::vector<TextAssetPtr> assets;
  if (!IsSafeRelative(folder)) {
    LogRefused(folder);
    return assets;
  }
  const std::string base = Normal(folder);
  const std::optional<std::string> real = Resolve(base);
  std::error_code ec;
  if (!real || !fs::is_directory(*real, ec)) return assets;
  for (auto it = fs::recursive_directory_iterator(*real, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& file = it->path();
    if (file.filename().string().front() == '.') {
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec) || !IsTextExtension(file)) continue;
    const std::string relative = fs::path(base).append(fs::relative(file, *real).string()).generic_string();
    if (TextAssetPtr asset = LoadFile(Normal(relative))) assets.push_back(std::move(asset));
  }
  std::sort(assets.begin(), assets.end(), [](const TextAssetPtr& a, const TextAssetPtr& b) {
    return a->name != b->name ? a->name < b->name : a->path < b->path;
  });
  return assets;
}

std::optional<nlohmann::json> ParseJson(const TextAsset& asset) {
  try {
    return nlohmann::json::parse(asset.text);
  } catch (const nlohmann::json::exception& error) {  // also numbers beyond a double
    Log::Error("[Resources] '" + asset.path + "' is not valid JSON (" + error.what() + "); fix the file.");
    return std::nullopt;
  }
}

namespace {

ServiceSlot<ResourceFolder>& Slot() {
  static ServiceSlot<ResourceFolder> slot(
      "[Resources] No resource folder is installed: every asset reads as missing. "
      "Create the engine before loading resources.");
  return slot;
}

}  // namespace

void Resources::Use(ResourceFolder* folder) { Slot().Use(folder); }
ResourceFolder* Resources::Current() { return Slot().Get(); }
ResourceFolder* Resources::CurrentOrNull() { return Slot().Peek(); }

TextAssetPtr Resources::LoadText(std::string_view path) {
  ResourceFolder* folder = Current();
  return folder != nullptr ? folder->LoadText(path) : nullptr;
}

std::vector<TextAssetPtr> Resources::LoadAll(std::string_view folder) {
  ResourceFolder* current = Current();
  return current != nullptr ? current->LoadAll(folder) : std::vector<TextAssetPtr>{};
}

}  // namespace engine
