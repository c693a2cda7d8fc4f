#include "engine/mapview/tile_storage_cache.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

std::uint64_t TileStorageCache::ProviderId(const std::string& urlTemplate) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a: stable across runs and builds
  for (unsigned char c : urlTemplate) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

fs::path TileStorageCache::PathFor(std::uint64_t providerId, int zoom, int x, int y) const {
  return root_ / std::to_string(providerId) / std::to_string(zoom) / (std::to_string(x) + "_" + std::to_string(y) + ".tile");
}

std::optional<std::string> TileStorageCache::Get(std::uint64_t providerId, int zoom, int x, int y) const {
  if (!enabled()) return std::nullopt;
  const fs::path path = PathFor(providerId, zoom, x, y);
  std::error_code ec;
  const auto written = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  if (fs::file_time_type::clock::now() - written > maxAge_) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  std::string bytes = out.str();
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

TileStorageResult TileStorageCache::Put(std::uint64_t providerId, int zoom, int x, int y, const std::string& bytes) const {
  if (!enabled()) return {};
  const fs::path path = PathFor(providerId, zoom, x, y);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return {false, "cannot create the tile cache folder: " + ec.message()};
  fs::path tmp = path;
  tmp += ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return {false, "cannot write a tile to the cache folder"};
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return {false, "cannot store a tile in the cache folder"};
  }
  return {};
}

TileStorageResult TileStorageCache::Clear() const {
  if (!enabled()) return {};
  std::error_code ec;
  if (!fs::exists(root_, ec)) return {};
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    std::error_code rm;
    fs::remove_all(entry.path(), rm);
    if (rm) return {false, "cannot clear the tile cache folder: " + rm.message()};
  }
  if (ec) return {false, "cannot read the tile cache folder: " + ec.message()};
  return {};
}

}  // namespace engine
