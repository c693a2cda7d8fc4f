#pragma once
// One raster tile of the map: its place in the tile pyramid, its state and
// its texture.
//
// Status transitions:
//   Idle -> Loading              a download (or cache read) starts
//   Loading -> Loaded            the image arrived and decoded
//   Loading -> Error             transport failure, HTTP error, broken or oversized image
//   Error -> Idle                a retry is due (transient failures) or RetryFailedTiles
//   any -> Disposed              unloaded; the tile leaves its manager and never comes back
// While the network is known to be down an Idle tile that the cache lacks
// stays Idle, waiting for the network, and is not counted as pending.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

enum class TileStatus { Idle, Loading, Loaded, Error, Disposed };

const char* ToString(TileStatus status);

class MapTile : public std::enable_shared_from_this<MapTile> {
 public:
  MapTile(int zoom, int x, int y) : zoom_(zoom), x_(x), y_(y) {}

  // A 64-bit key unique per (zoom, x, y).
  static std::uint64_t MakeKey(int zoom, int x, int y) {
    return (static_cast<std::uint64_t>(zoom) << 56) | (static_cast<std::uint64_t>(x) << 28) |
           static_cast<std::uint64_t>(y);
  }

  int zoom() const { return zoom_; }
  int x() const { return x_; }
  int y() const { return y_; }
  std::uint64_t key() const { return MakeKey(zoom_, x_, y_); }
  TileStatus status() const { return status_; }
  // Every tile of this manager is a raster map tile (overlays would not be).
  bool isMapTile() const { return true; }

  // The texture (nullptr until loaded). Others may replace it with a
  // processed one; the tile-set draws whatever is there.
  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture2D> texture) { texture_ = std::move(texture); }

  // Why the last load failed; empty otherwise.
  const std::string& error() const { return error_; }
  // Failed attempts since the last success or manual retry.
  int failedAttempts() const { return failedAttempts_; }
  // Idle until the network is back: not in the cache, and downloads would fail.
  bool waitingForNetwork() const { return waitingForNetwork_; }

  // Per-owner pins: a pinned tile is never unloaded as unused. Pinning
  // again by the same owner changes nothing.
  void Block(const void* owner) {
    if (IsBlockedBy(owner)) return;
    if (inPlace_ < kBlockersInPlace)
      blockers_[inPlace_++] = owner;
    else
      moreBlockers_.push_back(owner);
  }
  void Unblock(const void* owner) {
    for (int i = 0; i < inPlace_; ++i) {
      if (blockers_[i] != owner) continue;
      blockers_[i] = blockers_[--inPlace_];
      if (!moreBlockers_.empty()) {
        blockers_[inPlace_++] = moreBlockers_.back();
        moreBlockers_.pop_back();
      }
      return;
    }
    std::erase(moreBlockers_, owner);
  }
  bool isBlocked() const { return inPlace_ > 0; }
  bool IsBlockedBy(const void* owner) const {
    return std::find(blockers_.begin(), blockers_.begin() + inPlace_, owner) != blockers_.begin() + inPlace_ ||
           std::find(moreBlockers_.begin(), moreBlockers_.end(), owner) != moreBlockers_.end();
  }

 private:
  friend class TileManager;
  int zoom_, x_, y_;
  TileStatus status_ = TileStatus::Idle;
  std::shared_ptr<Texture2D> texture_;
  std::string error_;
  int failedAttempts_ = 0;
  bool retryable_ = false;
  bool waitingForNetwork_ = false;
  double retryAtSec_ = 0;
  bool used_ = false;
  int wantedRank_ = 0;
  // A tile has one owner as a rule (the zoom retention pins the tiles a walk
  // brings in): the first owners are kept in place, so pinning allocates
  // nothing; only more than that go to the heap. The heap ones fill a slot
  // in place as it frees, so isBlocked reads the slots alone.
  static constexpr int kBlockersInPlace = 2;
  std::array<const void*, kBlockersInPlace> blockers_{};
  int inPlace_ = 0;
  std::vector<const void*> moreBlockers_;
};

}  // namespace engine
