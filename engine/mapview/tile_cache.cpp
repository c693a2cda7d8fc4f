/*
 * Answers tile lookups from memory first and then from storage, copying a storage hit into memory
 * so that the next lookup skips the disk. New tiles are written to both layers, each behind its
 * own switch.
 */
#include "engine/mapview/tile_cache.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/mapview/map_tile.h"

namespace engine {

// The shift turns megabytes into bytes: 10 becomes 10485760.
TileCache::TileCache() { memory_.SetCapacityBytes(static_cast<std::size_t>(memoryCacheSizeMB_) << 20); }

void TileCache::SetUseMemoryCache(bool on) {
  useMemoryCache_ = on;
  if (!on) memory_.Clear();
}

void TileCache::SetMemoryCacheSizeMB(int megabytes) {
  memoryCacheSizeMB_ = std::max(0, megabytes);
  memory_.SetCapacityBytes(static_cast<std::size_t>(memoryCacheSizeMB_) << 20);
}

// Multiplying by an odd constant modulo 2^64 maps different provider ids to different values, so
// the same tile from two providers never shares a key.
std::uint64_t TileCache::MemoryKey(std::uint64_t providerId, int zoom, int x, int y) {
  return MapTile::MakeKey(zoom, x, y) ^ (providerId * 0x9E3779B97F4A7C15ull);
}

std::optional<std::string> TileCache::TryGet(std::uint64_t providerId, int zoom, int x, int y) {
  if (useMemoryCache_) {
    if (auto hit = memory_.Get(MemoryKey(providerId, zoom, x, y))) return hit;
  }
  if (!useStorageCache) return std::nullopt;
  auto stored = storage_.Get(providerId, zoom, x, y);
  if (stored && useMemoryCache_) memory_.Put(MemoryKey(providerId, zoom, x, y), *stored);
  return stored;
}

void TileCache::Put(std::uint64_t providerId, int zoom, int x, int y, const std::string& bytes) {
  if (useMemoryCache_) memory_.Put(MemoryKey(providerId, zoom, x, y), bytes);
  if (!useStorageCache) return;
  // A storage failure is only logged; the caller is not told.
  const auto r = storage_.Put(providerId, zoom, x, y, bytes);
  if (!r.ok) Log::Warning("[TileCache] " + r.error + "; the tile stays in memory only.");
}

TileStorageResult TileCache::ClearAll() {
  memory_.Clear();
  return storage_.Clear();
}

}  // namespace engine
