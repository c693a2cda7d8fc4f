#pragma once
// Authored resources loaded by path, relative to a resources root folder:
// LoadText("KeMuLocalization/UI/strings") reads "<root>/KeMuLocalization/UI/
// strings.json" (or ".txt", or the bare name). Each file is loaded once and the
// same asset is handed out afterwards, because the game compares some assets
// by identity (a translation names its source dialogue by the asset itself).
//
// Paths are relative and must stay inside the root; a path with ".." or one
// that resolves (through links) outside it is refused and logged. A missing
// asset is nullptr without a message: callers know whether that is a fault.
//
// Typed assets live here too, next to the file they come from: each file is
// parsed at most once per type and the one object is shared, so assets
// compare by identity however they were reached (engine/store/asset_reader.h
// builds the JSON readers on this; the cache belongs to this folder, so a new
// engine starts with none).

#include "engine/store/service_slot.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

struct TextAsset {
  std::string name;  // file name without its extension ("strings")
  std::string path;  // resource path of the file, with its extension ("KeMuLocalization/UI/strings.json")
  std::string text;  // the whole file (the bytes of an image)
};

using TextAssetPtr = std::shared_ptr<const TextAsset>;

// A typed load without its type: the shared object, or why there is none.
struct AnyAsset {
  std::shared_ptr<const void> object;  // null when missing or broken
  std::string error;                   // "<file>: ..." naming what is wrong; empty on success
  bool missing = false;                // no file at the path (nothing was parsed)
};

// Turns a file into the object of one type, or an error naming the file.
class ResourceFolder;
using AssetParseFn = AnyAsset (*)(ResourceFolder& folder, const TextAsset& file);

// The extensions text assets are tried with, in order (LoadText).
inline constexpr std::string_view kTextAssetExtensions[] = {".json", ".txt", ""};

class ResourceFolder {
 public:
  explicit ResourceFolder(std::string root);

  const std::string& root() const { return root_; }
  // The asset at `path` with ".json", ".txt" or no extension, tried in that order.
  TextAssetPtr LoadText(std::string_view path);
  // Every text asset (".json", ".txt" or no extension) in `folder` and below,
  // sorted by name, then by path; empty when the folder is missing.
  std::vector<TextAssetPtr> LoadAll(std::string_view folder);
  // The file at `path` with the first of `extensions` that exists; binary
  // files (images) too.
  TextAssetPtr LoadFile(std::string_view path, std::span<const std::string_view> extensions);

  // The object of `type` made by `parse` from the file at `path` (tried with
  // `extensions`, which must be the same for every load of one type). The
  // first load parses; every later one, by this path or another naming the
  // same file, gets the same object, or the same error (logged once, tagged
  // "[Assets]"). A load that comes back to a file still being parsed, through
  // the references of what it names, is a reference cycle: an error, never a
  // loop. A missing file is not remembered, so it may appear later.
  AnyAsset LoadTyped(std::string_view path, std::span<const std::string_view> extensions, std::type_index type,
                     AssetParseFn parse);
  // The same for a file this folder loaded (from LoadText, LoadAll or LoadFile).
  AnyAsset LoadTyped(const TextAssetPtr& file, std::type_index type, AssetParseFn parse);

  // Forgets every file that nothing outside this folder holds, neither the
  // file nor an object made from it (an asset held only by another forgotten
  // asset goes too). A later load reads the file again and makes a new
  // object. Files whose parse failed stay, so their error is still logged
  // only once. Returns how many files were forgotten.
  std::size_t UnloadUnused();
  // Files held now.
  std::size_t loadedCount() const { return loaded_.size(); }

 private:
  struct TypedSlot {
    AnyAsset result;
    bool parsing = true;
  };
  struct Entry {
    TextAssetPtr file;
    std::map<std::type_index, TypedSlot> typed;
  };

  std::optional<std::string> Resolve(std::string_view path) const;
  Entry* LoadEntry(const std::string& relativePath);
  Entry* FindEntry(std::string_view path, std::span<const std::string_view> extensions);
  AnyAsset LoadTypedAt(Entry& entry, std::type_index type, AssetParseFn parse);
  static bool IsUnused(const Entry& entry);

  std::string root_;
  std::string canonicalRoot_;
  // Map nodes stay put, so slots may be pointed at while others are added.
  std::map<std::string, Entry, std::less<>> loaded_;
  // Typed loads by the path they were asked with, so a repeated load neither
  // touches the disk nor builds a string.
  std::map<std::type_index, std::map<std::string, Entry*, std::less<>>> requests_;
};

// The asset's text as JSON; nullopt (and an error naming the asset) when it is
// not valid JSON.
std::optional<nlohmann::json> ParseJson(const TextAsset& asset);
// The same without the log: `error` says why (the parser's own words).
std::optional<nlohmann::json> TryParseJson(const TextAsset& asset, std::string& error);

// The engine's current resource folder behind static calls. With none
// installed, every asset is missing (an error logged once per gap).
class Resources {
 public:
  static void Use(ResourceFolder* folder);
  static ResourceFolder* Current();
  // The installed folder or nullptr, without the error: for code that also
  // runs with no engine at all (the command-line tools).
  static ResourceFolder* CurrentOrNull();
  static TextAssetPtr LoadText(std::string_view path);
  static std::vector<TextAssetPtr> LoadAll(std::string_view folder);
};

}  // namespace engine
