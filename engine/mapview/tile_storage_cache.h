#pragma once
// Encoded tile images kept on disk across runs.
//
// Layout: <root>/<provider id>/<zoom>/<x>_<y>.tile, every name built from
// numbers only (the provider id is a hash of the address template), so no
// text from a server or a setting ever becomes part of a path. Files are
// written to a temporary name and renamed, so a crash leaves no half tile.
// Entries older than the maximum age are treated as missing and fetched again.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct TileStorageResult {
  bool ok = true;
  std::string error;
};

class TileStorageCache {
 public:
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }
  const std::filesystem::path& root() const { return root_; }
  bool enabled() const { return !root_.empty(); }
  void SetMaxAge(std::chrono::hours age) { maxAge_ = age; }

  static std::uint64_t ProviderId(const std::string& urlTemplate);
  std::filesystem::path PathFor(std::uint64_t providerId, int zoom, int x, int y) const;

  // A tile that is not there costs no allocation (the map asks for every
  // tile entering the view, even offline).
  std::optional<std::string> Get(std::uint64_t providerId, int zoom, int x, int y) const;
  TileStorageResult Put(std::uint64_t providerId, int zoom, int x, int y, const std::string& bytes) const;
  // Removes every stored tile of every provider.
  TileStorageResult Clear() const;

 private:
  // PathFor as text, written into storage kept between calls.
  const std::string& PathText(std::uint64_t providerId, int zoom, int x, int y) const;

  std::filesystem::path root_;
  std::chrono::hours maxAge_{24 * 7};
  mutable std::string pathText_;
};

}  // namespace engine
