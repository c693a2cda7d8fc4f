#pragma once
// Encoded tile images kept in memory, least recently used first out, within
// a byte budget.

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace engine {

class TileMemoryCache {
 public:
  void SetCapacityBytes(std::size_t bytes);
  std::size_t capacityBytes() const { return capacity_; }
  std::size_t sizeBytes() const { return size_; }
  std::size_t count() const { return index_.size(); }

  std::optional<std::string> Get(std::uint64_t key);
  // An entry larger than the whole budget is not kept.
  void Put(std::uint64_t key, std::string bytes);
  void Clear();

 private:
  void Evict();
  struct Entry {
    std::uint64_t key;
    std::string bytes;
  };
  std::list<Entry> order_;  // front = most recently used
  std::unordered_map<std::uint64_t, std::list<Entry>::iterator> index_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace engine
