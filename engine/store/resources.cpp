/*
 * Finds files under a resources root, keeps each one in memory, and caches the typed objects
 * parsed from it. A path is checked as text, normalized, resolved through links and then read into
 * an Entry; later loads return that Entry's shared file or object. Typed loads also remember the
 * requested path, pointing straight at the Entry, so Entries must stay put and those pointers must
 * go when an Entry is dropped. UnloadUnused() relies on shared_ptr counts to tell what callers
 * still hold. The static Resources calls forward to the installed folder.
 */
#include "engine/store/resources.h"

#include "engine/base/log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

// A file without an extension counts as text, since the list includes the empty one. The
// comparison is case-sensitive, so ".JSON" does not match.
bool IsTextExtension(const fs::path& file) {
  const std::string ext = file.extension().string();
  return std::find(std::begin(kTextAssetExtensions), std::end(kTextAssetExtensions), ext) !=
         std::end(kTextAssetExtensions);
}

// A relative path with no ".." component. Checked before touching the disk;
// links that point out of the root are caught after resolving (Resolve).
bool IsSafeRelative(std::string_view path) {
  if (!path.empty() && path.front() == '/') return false;
  // System calls stop at a NUL, so the path opened would differ from the one checked.
  if (path.find('\0') != std::string_view::npos) return false;
  // Compares whole components, so "a..b" is allowed and "a/../b" is not. An empty path passes;
  // LoadAll uses it for the root itself.
  for (const auto& part : fs::path(path))
    if (part == "..") return false;
  return true;
}

// Gives one spelling per path for use as the key in loaded_: "UI//./strings.json" becomes
// "UI/strings.json", and "." becomes empty.
std::string Normal(std::string_view path) {
  std::string normal = fs::path(path).lexically_normal().generic_string();
  while (!normal.empty() && normal.back() == '/') normal.pop_back();
  return normal == "." ? std::string() : normal;
}

// The file's stem for the extensions assets are loaded with; other dots
// belong to the name.
std::string AssetName(const fs::path& file) {
  // "strings.en.json" is named "strings.en", while "level.v2" keeps its full name because ".v2" is
  // not a known extension.
  const std::string ext = file.extension().string();
  for (const char* known : {".json", ".txt", ".png", ".jpg", ".jpeg"})
    if (ext == known) return file.stem().string();
  return file.filename().string();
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
    // An empty canonicalRoot_ is the mark of an unusable root; Resolve() tests it and finds
    // nothing from then on.
    canonicalRoot_.clear();
    Log::Warning("[Resources] The resources folder '" + root_ +
                 "' does not exist; every asset will be missing. Point the engine at the game's resources folder.");
  }
}

std::optional<std::string> ResourceFolder::Resolve(std::string_view path) const {
  if (canonicalRoot_.empty()) return std::nullopt;
  std::error_code ec;
  // canonical follows links and fails when the file does not exist, so a missing file leaves
  // quietly through ec.
  const fs::path real = fs::canonical(fs::path(canonicalRoot_) / path, ec);
  if (ec) return std::nullopt;
  const std::string text = real.string();
  // The added slash matters: with root "/data/res", a bare prefix test would also accept
  // "/data/res2/a.json". Equality covers LoadAll on the root itself.
  if (text != canonicalRoot_ && text.rfind(canonicalRoot_ + "/", 0) != 0) {
    Log::Error("[Resources] '" + std::string(path) +
               "' leads outside the resources folder through a link; "
               "it is not loaded. Keep resources inside '" +
               root_ + "'.");
    return std::nullopt;
  }
  return text;
}

// Expects a path already passed through IsSafeRelative and Normal. A cached file is returned
// without touching the disk, so later edits to it are not seen while the Entry lives.
ResourceFolder::Entry* ResourceFolder::LoadEntry(const std::string& relativePath) {
  if (const auto it = loaded_.find(relativePath); it != loaded_.end()) return &it->second;
  const std::optional<std::string> real = Resolve(relativePath);
  std::error_code ec;
  if (!real || !fs::is_regular_file(*real, ec)) return nullptr;
  std::ifstream in(*real, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Tests in, not text: copying an empty file sets the fail bit on text only, so an empty file
  // still loads as an empty asset.
  if (!in) {
    Log::Warning("[Resources] Could not read '" + *real + "'; the asset is treated as missing. Check its permissions.");
    return nullptr;
  }
  // The asset's path equals its key in loaded_; LoadTyped for a file relies on that to find the
  // Entry again.
  auto asset = std::make_shared<const TextAsset>(
      TextAsset{AssetName(fs::path(relativePath)), relativePath, std::move(text).str()});
  return &loaded_.emplace(relativePath, Entry{std::move(asset), {}}).first->second;
}

ResourceFolder::Entry* ResourceFolder::FindEntry(std::string_view path, std::span<const std::string_view> extensions) {
  if (path.empty() || !IsSafeRelative(path)) {
    LogRefused(path);
    return nullptr;
  }
  // The first extension that loads wins, so with ".json" before ".txt", "UI/strings" gives
  // strings.json when both exist.
  for (const std::string_view ext : extensions) {
    if (Entry* entry = LoadEntry(Normal(std::string(path) + std::string(ext)))) return entry;
  }
  return nullptr;
}

TextAssetPtr ResourceFolder::LoadFile(std::string_view path, std::span<const std::string_view> extensions) {
  const Entry* entry = FindEntry(path, extensions);
  return entry != nullptr ? entry->file : nullptr;
}

TextAssetPtr ResourceFolder::LoadText(std::string_view path) { return LoadFile(path, kTextAssetExtensions); }

AnyAsset ResourceFolder::LoadTyped(std::string_view path, std::span<const std::string_view> extensions,
                                   std::type_index type, AssetParseFn parse) {
  auto& requests = requests_[type];
  Entry* entry = nullptr;
  // A remembered path skips the extensions altogether, which is why they must not vary within a
  // type. Misses are not stored and go back to the disk.
  if (const auto it = requests.find(path); it != requests.end()) {
    entry = it->second;
  } else {
    entry = FindEntry(path, extensions);
    if (entry == nullptr) return {nullptr, "no asset at \"" + std::string(path) + "\"", true};
    requests.emplace(std::string(path), entry);
  }
  return LoadTypedAt(*entry, type, parse);
}

AnyAsset ResourceFolder::LoadTyped(const TextAssetPtr& file, std::type_index type, AssetParseFn parse) {
  const auto it = file != nullptr ? loaded_.find(file->path) : loaded_.end();
  // The path alone is not enough: the pointer must be the very asset held here, so a copy or
  // another folder's file with the same path is refused.
  if (it == loaded_.end() || it->second.file != file)
    return {nullptr, (file ? file->path : std::string("(no file)")) + ": not a file of the resources folder", true};
  return LoadTypedAt(it->second, type, parse);
}

AnyAsset ResourceFolder::LoadTypedAt(Entry& entry, std::type_index type, AssetParseFn parse) {
  // The new slot starts with parsing set, before parse runs. If a.json names b.json and b.json
  // names a.json, the inner load of a.json finds that slot and returns the cycle error instead of
  // recursing.
  const auto [it, fresh] = entry.typed.try_emplace(type);
  TypedSlot& slot = it->second;  // a map node: it stays put while the parse loads more
  if (!fresh) {
    if (slot.parsing)
      return {nullptr, entry.file->path + ": is reached again through its own references (a reference cycle)"};
    return slot.result;
  }
  AnyAsset result = parse(*this, *entry.file);
  // These two lines leave each finished slot with either an object or an error, never both or
  // neither. An object wins over an error reported with it.
  if (result.object == nullptr && result.error.empty()) result.error = entry.file->path + ": could not be read";
  if (result.object != nullptr) result.error.clear();
  if (!result.error.empty()) Log::Error("[Assets] " + result.error);
  result.missing = false;
  slot.result = std::move(result);
  slot.parsing = false;
  return slot.result;
}

bool ResourceFolder::IsUnused(const Entry& entry) {
  // A count of 1 is the Entry's own reference; anything above it is a holder elsewhere. A slot
  // still parsing also keeps the Entry, because LoadTypedAt is holding a reference into it.
  if (entry.file.use_count() > 1) return false;
  for (const auto& [type, slot] : entry.typed) {
    if (slot.parsing || !slot.result.error.empty()) return false;
    if (slot.result.object.use_count() > 1) return false;
  }
  return true;
}

std::size_t ResourceFolder::UnloadUnused() {
  std::size_t dropped = 0;
  // Dropping an asset can free the ones only it referred to, so sweep until
  // a pass frees nothing.
  for (bool freed = true; freed;) {
    // Suppose "menu" holds the only outside reference to "icons". Pass one keeps icons and drops
    // menu, pass two drops icons, pass three frees nothing and ends the loop, returning 2.
    freed = false;
    for (auto it = loaded_.begin(); it != loaded_.end();) {
      if (!IsUnused(it->second)) {
        ++it;
        continue;
      }
      // Remembered paths are removed before the Entry is erased; otherwise the next LoadTyped by
      // such a path would follow a dangling pointer.
      const Entry* gone = &it->second;
      for (auto& [type, requests] : requests_)
        std::erase_if(requests, [gone](const auto& request) { return request.second == gone; });
      it = loaded_.erase(it);
      ++dropped;
      freed = true;
    }
  }
  return dropped;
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
  // The condition sees the error left by increment, as that runs last. A listing error therefore
  // ends the walk, and the assets found so far are still returned.
  for (auto it = fs::recursive_directory_iterator(*real, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& file = it->path();
    if (file.filename().string().front() == '.') {
      // Skipping a hidden folder's own entry is not enough; without this the walk would still go
      // into it.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file(ec) || !IsTextExtension(file)) continue;
    // Rebuilds the path from the resources root, so "menu/a.json" under "UI" becomes
    // "UI/menu/a.json" and shares its Entry with LoadText.
    const std::string relative = fs::path(base).append(fs::relative(file, *real).string()).generic_string();
    if (const Entry* entry = LoadEntry(Normal(relative))) assets.push_back(entry->file);
  }
  // Directory order is unspecified. Paths settle equal names, which keeps the result the same from
  // run to run.
  std::sort(assets.begin(), assets.end(), [](const TextAssetPtr& a, const TextAssetPtr& b) {
    return a->name != b->name ? a->name < b->name : a->path < b->path;
  });
  return assets;
}

// On success error is left untouched, so callers should test the returned optional, not the
// string.
std::optional<nlohmann::json> TryParseJson(const TextAsset& asset, std::string& error) {
  try {
    return nlohmann::json::parse(asset.text);
  } catch (const nlohmann::json::exception& e) {  // also numbers beyond a double
    error = e.what();
    return std::nullopt;
  }
}

std::optional<nlohmann::json> ParseJson(const TextAsset& asset) {
  std::string error;
  std::optional<nlohmann::json> doc = TryParseJson(asset, error);
  if (!doc) Log::Error("[Resources] '" + asset.path + "' is not valid JSON (" + error + "); fix the file.");
  return doc;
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
// Uses Peek where Current() uses Get, so asking with no folder installed logs nothing.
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
