#pragma once
// The map's tile cache, a component on the map object: a memory cache of
// encoded tiles (size in MB, on/off) in front of a storage cache on disk.
// The tile manager asks it before downloading and fills it after.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/mapview/tile_memory_cache.h"
#include "engine/mapview/tile_storage_cache.h"
#include "engine/scene/component.h"

namespace engine {

class TileCache : public Component {
 public:
  TileCache();

  // Memory cache switch; turning it off drops what it holds.
  bool useMemoryCache() const { return useMemoryCache_; }
  void SetUseMemoryCache(bool on);
  int memoryCacheSizeMB() const { return memoryCacheSizeMB_; }
  void SetMemoryCacheSizeMB(int megabytes);  // at least 0; default 10

  // Storage cache: off while no folder is set.
  bool useStorageCache = true;
  void SetStorageFolder(std::filesystem::path folder) { storage_.SetRoot(std::move(folder)); }
  const std::filesystem::path& storageFolder() const { return storage_.root(); }

  std::optional<std::string> TryGet(std::uint64_t providerId, int zoom, int x, int y);
  void Put(std::uint64_t providerId, int zoom, int x, int y, const std::string& bytes);

  void ClearMemoryCache() { memory_.Clear(); }
  // Clears memory and storage; a storage failure comes back as the result.
  TileStorageResult ClearAll();

  const TileMemoryCache& memory() const { return memory_; }

 private:
  static std::uint64_t MemoryKey(std::uint64_t providerId, int zoom, int x, int y);
  TileMemoryCache memory_;
  TileStorageCache storage_;
  bool useMemoryCache_ = true;
  int memoryCacheSizeMB_ = 10;
};

}  // namespace engine
