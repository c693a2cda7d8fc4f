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

#include "engine/store/service_slot.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct TextAsset {
  std::string name;  // file name without its extension ("strings")
  std::string path;  // resource path of the file, with its extension ("KeMuLocalization/UI/strings.json")
  std::string text;  // the whole file
};

using TextAssetPtr = std::shared_ptr<const TextAsset>;

class ResourceFolder {
 public:
  explicit ResourceFolder(std::string root);

  const std::string& root() const { return root_; }
  // The asset at `path` with ".json", ".txt" or no extension, tried in that order.
  TextAssetPtr LoadText(std::string_view path);
  // Every text asset (".json", ".txt" or no extension) in `folder` and below,
  // sorted by name, then by path; empty when the folder is missing.
  std::vector<TextAssetPtr> LoadAll(std::string_view folder);

 private:
  std::optional<std::string> Resolve(std::string_view path) const;
  TextAssetPtr LoadFile(const std::string& relativePath);

  std::string root_;
  std::string canonicalRoot_;
  std::map<std::string, TextAssetPtr, std::less<>> loaded_;
};

// The asset's text as JSON; nullopt (and an error naming the asset) when it is
// not valid JSON.
std::optional<nlohmann::json> ParseJson(const TextAsset& asset);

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
