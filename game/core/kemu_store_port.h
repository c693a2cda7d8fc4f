#pragma once
// The game's narrow view of the storage layer: integer preferences with an
// explicit save, the persistent data folder, and authored text assets by
// resources path. Wiring it to the engine's store is a change to one file.

#include <memory>
#include <string>
#include <vector>

namespace engine {
struct Sprite;
}

namespace kemu {

// One authored asset: its name (file name without extension) and its text.
struct KemuTextAsset {
  std::string name;
  std::string text;
};

class KemuStorePort {
 public:
  // Preferences live in memory until Save writes them to the data folder.
  static int GetInt(const std::string& key, int defaultValue);
  static void SetInt(const std::string& key, int value);
  static bool HasKey(const std::string& key);
  // Writes every preference at once (temporary file, then rename).
  static bool Save();

  // The folder for files that outlive the process; created on first use.
  static std::string PersistentDataPath();
  static void SetPersistentDataPath(std::string folder);

  // Every asset directly under `folder` of the resources root, sorted by name,
  // so that "the first one wins" rules give the same result on every run.
  static std::vector<KemuTextAsset> LoadTextAssets(const std::string& folder, const std::string& extension);
  // A sprite by resources path; nullptr while the store has no image loader.
  static std::shared_ptr<engine::Sprite> LoadSprite(const std::string& path);
  static std::string ResourcesRoot();
  static void SetResourcesRoot(std::string root);  // empty: the shipped resources

  // Start-hook reset: forgets the preferences read into memory (they are read
  // again from the data folder on next use).
  static void ResetStatics();
};

}  // namespace kemu
