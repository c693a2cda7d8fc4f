/*
 * Stores tile images as one file each, in folders by provider and zoom. Put writes a temporary
 * file and renames it into place; Get treats a file that is absent, empty, unreadable or older
 * than maxAge_ as a miss. Age is taken from the file's modification time, so no index is kept.
 * While the cache is not enabled, Get finds nothing and Put and Clear leave the disk alone.
 */
#include "engine/mapview/tile_storage_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

// The template's text decides the folder, so an edited template starts with an empty one. Reading
// the bytes as unsigned char gives the same hash whether plain char is signed or not.
std::uint64_t TileStorageCache::ProviderId(const std::string& urlTemplate) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a: stable across runs and builds
  for (unsigned char c : urlTemplate) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Builds the path in pathText_ and returns a reference to it, so the next call overwrites the
// text. Root /tiles/ with provider 7, zoom 3, x 4 and y 5 gives /tiles/7/3/4_5.tile; the root's
// trailing slash is dropped to avoid a double one.
const std::string& TileStorageCache::PathText(std::uint64_t providerId, int zoom, int x, int y) const {
  char numbers[96];
  const int n = std::snprintf(numbers, sizeof numbers, "/%llu/%d/%d_%d.tile",
                              static_cast<unsigned long long>(providerId), zoom, x, y);
  pathText_.assign(root_.native());
  if (!pathText_.empty() && pathText_.back() == '/') pathText_.pop_back();
  pathText_.append(numbers, static_cast<std::size_t>(std::max(n, 0)));
  return pathText_;
}

fs::path TileStorageCache::PathFor(std::uint64_t providerId, int zoom, int x, int y) const {
  return fs::path(PathText(providerId, zoom, x, y));
}

std::optional<std::string> TileStorageCache::Get(std::uint64_t providerId, int zoom, int x, int y) const {
  if (!enabled()) return std::nullopt;
  struct stat info {};
  // Checked before a path object is built, which keeps a miss cheap. The call also fills
  // pathText_, which the next line reads.
  if (::stat(PathText(providerId, zoom, x, y).c_str(), &info) != 0) return std::nullopt;  // the usual miss
  const fs::path path(pathText_);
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

TileStorageResult TileStorageCache::Put(std::uint64_t providerId, int zoom, int x, int y,
                                        const std::string& bytes) const {
  if (!enabled()) return {};
  const fs::path path = PathFor(providerId, zoom, x, y);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return {false, "cannot create the tile cache folder: " + ec.message()};
  fs::path tmp = path;
  tmp += ".part";
  {
    // The inner scope closes the stream, writing out its buffer, before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return {false, "cannot write a tile to the cache folder"};
  }
  // Renaming replaces an older tile in one step, so a reader does not meet a half-written file
  // under the final name.
  fs::rename(tmp, path, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return {false, "cannot store a tile in the cache folder"};
  }
  return {};
}

// Empties the root folder but keeps the folder itself. The first entry that cannot be removed ends
// the work, leaving those not yet visited.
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
