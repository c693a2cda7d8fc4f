/*
 * Keeps byte strings by key within a byte budget: a list holds the entries in order of use and an
 * index maps each key to its list node. Put and SetCapacityBytes end by evicting from the back.
 * The list, the index and size_ have to change together.
 */
#include "engine/mapview/tile_memory_cache.h"

namespace engine {

void TileMemoryCache::SetCapacityBytes(std::size_t bytes) {
  capacity_ = bytes;
  Evict();
}

std::optional<std::string> TileMemoryCache::Get(std::uint64_t key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  // Splicing moves the node without copying it, so the iterator in index_ stays valid.
  order_.splice(order_.begin(), order_, it->second);
  return it->second->bytes;
}

void TileMemoryCache::Put(std::uint64_t key, std::string bytes) {
  if (const auto it = index_.find(key); it != index_.end()) {
    size_ -= it->second->bytes.size();
    order_.erase(it->second);
    index_.erase(it);
  }
  if (bytes.size() > capacity_) return;
  size_ += bytes.size();
  order_.push_front({key, std::move(bytes)});
  index_[key] = order_.begin();
  Evict();
}

void TileMemoryCache::Clear() {
  order_.clear();
  index_.clear();
  size_ = 0;
}

void TileMemoryCache::Evict() {
  while (size_ > capacity_ && !order_.empty()) {
    size_ -= order_.back().bytes.size();
    // The key lives in the node, so the index entry goes first.
    index_.erase(order_.back().key);
    order_.pop_back();
  }
}

}  // namespace engine
