#pragma once
// The map's tiles: which exist, their status, their downloads.
//
// The tile-set tells the manager which tiles it wants each time the view
// changes (SetWanted, most important first); Update starts downloads for
// wanted idle tiles, asking the tile cache first, within a process-wide
// limit of concurrent downloads shared by every map. Answers arrive on the
// main thread (through the fetcher) and are decoded there; a tile that
// loads raises the process-wide tileLoaded event and then this manager's
// tileChanged, and one that came over the network also tileDownloaded. Tiles that are no longer wanted stay until
// UnloadUnusedTiles, and pinned tiles (per owner, MapTile::Block) survive even that.
//
// Failures: no answer, a time-out, 429 and 5xx are transient and retried
// after 2, 4, 8 s (up to maxAttempts); other HTTP errors and images that do
// not decode stay failed until RetryFailedTiles. A failed tile that is
// unloaded leaves its failure behind (the last kRememberedFailures of them,
// by tile): wanted again, it comes back failed and waits out the same delay.
//
// The network: while it is known to be down (NetworkState, or the fetcher
// says the device is offline) no download starts and no retry falls due;
// tiles the cache lacks wait for it (MapTile::waitingForNetwork). When it is
// back, RetryFailedTiles runs and the waiting tiles download.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/recycling_allocator.h"
#include "engine/mapview/map_tile.h"
#include "engine/mapview/tile_decoder.h"
#include "engine/mapview/tile_fetcher.h"
#include "engine/scene/ref.h"

namespace engine {

class TileCache;

struct TileId {
  int zoom = 0;
  int x = 0;
  int y = 0;
  bool operator==(const TileId&) const = default;
};

struct TileSourceSettings {
  std::string urlTemplate;                                                  // address with {z}, {x} and {y}; no default
  std::string userAgent = "Kemu/0.1 (city-exploration game for children)";  // sent with every download
  bool mipMaps = true;            // decoded textures get a full mip chain; default true
  bool compressTextures = false;  // compress decoded textures to the GPU format; default false
  TileDecodeLimits limits{};      // image size limits; defaults in tile_decoder.h
};

class TileManager {
 public:
  explicit TileManager(std::shared_ptr<TileFetcher> fetcher = nullptr);
  ~TileManager();
  TileManager(const TileManager&) = delete;
  TileManager& operator=(const TileManager&) = delete;

  // --- process-wide ------------------------------------------------------------
  static int maxConcurrentDownloads();
  // At least 1; default 2 (the public OpenStreetMap servers ask for no more).
  static void SetMaxConcurrentDownloads(int count);
  static int activeDownloads();
  // Raised on the main thread for every tile that finishes loading, before
  // its texture is drawn; listeners may replace the texture.
  static Event<MapTile&>& tileLoaded();
  // Raised on the main thread, after tileLoaded, for every tile whose download
  // answered and decoded; never for a tile read from a cache. It is evidence
  // that the network works.
  static Event<MapTile&>& tileDownloaded();
  // Limit back to 2 and every tileLoaded and tileDownloaded listener removed.
  static void ResetStatics();

  // --- this map ------------------------------------------------------------------
  TileSourceSettings source;
  double retryBaseDelaySec = 2;  // first retry delay, doubling per attempt; default 2 s
  int maxAttempts = 4;           // failed attempts before a tile stays failed; default 4
  static constexpr std::size_t kRememberedFailures = 1024;

  void SetCache(TileCache* cache);
  void SetFetcher(std::shared_ptr<TileFetcher> fetcher) { fetcher_ = std::move(fetcher); }

  const std::vector<std::shared_ptr<MapTile>>& tiles() const { return tiles_; }
  MapTile* Find(int zoom, int x, int y) const;
  // Idle or loading tiles, leaving out those waiting for the network.
  int PendingCount() const;
  // Whether the last Update found the network known to be down.
  bool networkDown() const { return networkDown_; }

  // The same list as last time changes nothing (the view moved within its tiles).
  void SetWanted(const std::vector<TileId>& wanted);
  // Starts due retries and downloads; `nowSec` is unscaled time.
  void Update(double nowSec);
  // Disposes every tile that is neither wanted nor pinned; returns how many.
  int UnloadUnusedTiles();
  // Failed tiles, and those unloaded after failing, get a fresh set of attempts.
  void RetryFailedTiles();

  // The download address of a tile; empty when the template is unusable.
  std::string UrlFor(int zoom, int x, int y) const;

  // Raised after a tile loaded or failed (the tile-set redraws).
  Event<MapTile&> tileChanged;

 private:
  // A failure kept beyond its tile's life.
  struct RememberedFailure {
    std::uint64_t key = 0;
    int attempts = 0;  // 0: a free entry
    bool retryable = false;
    double retryAtSec = 0;
    std::string error;
  };
  bool NetworkKnownDown();
  void Start(const std::shared_ptr<MapTile>& tile, bool networkDown);
  bool StartFromCache(MapTile& tile);
  void Remember(const MapTile& tile);
  void Recall(MapTile& tile);
  void OnFetched(const std::shared_ptr<MapTile>& tile, const TileFetchResult& result, double nowSec);
  bool Finish(MapTile& tile, const std::string& bytes, std::string& error);
  void Fail(MapTile& tile, std::string error, bool transient);
  void Dispose(MapTile& tile);
  void EndDownload(std::uint64_t key);

  std::shared_ptr<TileFetcher> fetcher_;
  Ref<TileCache> cache_;
  std::vector<std::shared_ptr<MapTile>> tiles_;
  // Tiles come and go as the view moves: their blocks and index nodes are
  // recycled, so walking across the map allocates nothing once warm.
  using TileIndex = std::unordered_map<std::uint64_t, std::shared_ptr<MapTile>, std::hash<std::uint64_t>,
                                       std::equal_to<std::uint64_t>,
                                       RecyclingAllocator<std::pair<const std::uint64_t, std::shared_ptr<MapTile>>>>;
  TileIndex byKey_;
  std::unordered_map<std::uint64_t, std::shared_ptr<TileFetch>> inFlight_;
  std::vector<std::shared_ptr<MapTile>> queue_;  // wanted tiles in priority order
  std::vector<TileId> wanted_;                   // as last given to SetWanted
  std::uint64_t wantedGeneration_ = 0;           // counts the changes of queue_
  std::vector<RememberedFailure> failures_;      // a ring of at most kRememberedFailures
  std::size_t nextFailure_ = 0;                  // the entry the ring overwrites next
  bool networkDown_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  double now_ = 0;
};

// The fetcher tiles use when none is set: the engine's shared HTTP client.
std::shared_ptr<TileFetcher> DefaultTileFetcher();

}  // namespace engine
