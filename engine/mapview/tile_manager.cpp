/*
 * Turns the list of wanted tiles into loaded textures. SetWanted creates missing tiles and queues
 * them in order of rank; Update walks that queue and starts idle tiles, trying the cache before
 * the network. Cached and downloaded bytes both end in Finish, while failures end in Fail, which
 * sets the time of the next attempt. The download limit, the active count and two of the events
 * are shared by all managers in the process. Callbacks take their time from the last Update.
 */
#include "engine/mapview/tile_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/process_resets.h"
#include "engine/mapview/tile_cache.h"
#include "engine/mapview/tile_storage_cache.h"
#include "engine/net/network_state.h"

namespace engine {
namespace {

struct Statics {
  int maxDownloads = 2;
  int active = 0;
  Event<MapTile&> loaded;
  Event<MapTile&> downloaded;
};

Statics& S() {
  static Statics s;
  return s;
}

[[maybe_unused]] const bool kReset = ProcessResets::Add("TileManager", &TileManager::ResetStatics);

bool ReplaceAll(std::string& s, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so a replacement is not scanned again. The result
  // tells UrlFor whether the placeholder was present.
  bool any = false;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + with.size())) {
    s.replace(p, what.size(), with);
    any = true;
  }
  return any;
}

}  // namespace

const char* ToString(TileStatus status) {
  switch (status) {
    case TileStatus::Idle:
      return "Idle";
    case TileStatus::Loading:
      return "Loading";
    case TileStatus::Loaded:
      return "Loaded";
    case TileStatus::Error:
      return "Error";
    case TileStatus::Disposed:
      return "Disposed";
  }
  return "?";
}

int TileManager::maxConcurrentDownloads() { return S().maxDownloads; }
void TileManager::SetMaxConcurrentDownloads(int count) { S().maxDownloads = std::max(1, count); }
int TileManager::activeDownloads() { return S().active; }
Event<MapTile&>& TileManager::tileLoaded() { return S().loaded; }
Event<MapTile&>& TileManager::tileDownloaded() { return S().downloaded; }
// The active count is left alone, because living managers still subtract their own fetches from
// it.
void TileManager::ResetStatics() {
  S().maxDownloads = 2;
  S().loaded.Clear();
  S().downloaded.Clear();
}

TileManager::TileManager(std::shared_ptr<TileFetcher> fetcher) : fetcher_(std::move(fetcher)) {}

TileManager::~TileManager() {
  for (auto& [key, fetch] : inFlight_) fetch->Cancel();
  // The count is process-wide, so this manager must give back its slots or the others would stay
  // throttled.
  S().active -= static_cast<int>(inFlight_.size());
  // Others may still hold these tiles through shared pointers; the status tells them the tile is
  // finished.
  for (auto& t : tiles_) t->status_ = TileStatus::Disposed;
}

void TileManager::SetCache(TileCache* cache) { cache_.Reset(cache); }

MapTile* TileManager::Find(int zoom, int x, int y) const {
  const auto it = byKey_.find(MapTile::MakeKey(zoom, x, y));
  return it == byKey_.end() ? nullptr : it->second.get();
}

int TileManager::PendingCount() const {
  return static_cast<int>(std::count_if(tiles_.begin(), tiles_.end(), [](const auto& t) {
    return (t->status() == TileStatus::Idle && !t->waitingForNetwork()) || t->status() == TileStatus::Loading;
  }));
}

std::string TileManager::UrlFor(int zoom, int x, int y) const {
  std::string url = source.urlTemplate;
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return {};
  const bool z = ReplaceAll(url, "{z}", std::to_string(zoom));
  const bool xs = ReplaceAll(url, "{x}", std::to_string(x));
  const bool ys = ReplaceAll(url, "{y}", std::to_string(y));
  return z && xs && ys ? url : std::string();
}

void TileManager::SetWanted(const std::vector<TileId>& wanted) {
  // An unchanged list keeps its queue and generation, so a still view costs one comparison.
  if (wanted == wanted_) return;
  wanted_ = wanted;
  ++wantedGeneration_;
  for (auto& t : tiles_) t->used_ = false;
  queue_.clear();
  int rank = 0;
  for (const TileId& id : wanted) {
    const std::uint64_t key = MapTile::MakeKey(id.zoom, id.x, id.y);
    auto it = byKey_.find(key);
    if (it == byKey_.end()) {
      auto tile = std::allocate_shared<MapTile>(RecyclingAllocator<MapTile>(), id.zoom, id.x, id.y);
      // A tile that failed before it was unloaded takes up its old error and retry time, so
      // panning away and back does not bypass the delay.
      Recall(*tile);
      // Room for a view's worth of new tiles beside those kept until the next unload.
      if (tiles_.size() == tiles_.capacity()) tiles_.reserve(2 * (tiles_.size() + wanted.size()));
      tiles_.push_back(tile);
      it = byKey_.emplace(key, tile).first;
    }
    // used_ also marks ids already seen in this list: A, B, A queues A with rank 0 and B with rank
    // 1.
    if (it->second->used_) continue;
    it->second->used_ = true;
    it->second->wantedRank_ = rank++;
    queue_.push_back(it->second);
  }
}

// Without a fetcher this returns false, so Start goes on to report that none is available.
bool TileManager::NetworkKnownDown() {
  if (!NetworkState::internetReachable()) return true;
  if (!fetcher_) fetcher_ = DefaultTileFetcher();
  return fetcher_ && !fetcher_->Reachable(source.urlTemplate);
}

void TileManager::Update(double nowSec) {
  now_ = nowSec;
  const bool down = NetworkKnownDown();
  // Acts only when the state flips; the retry comes before the queue walk so that revived tiles
  // can start in this same call.
  if (down != networkDown_) {
    networkDown_ = down;
    if (!down) RetryFailedTiles();  // back: what failed or waited goes again
  }
  for (auto& t : tiles_) {
    if (!down && t->status_ == TileStatus::Error && t->retryable_ && t->failedAttempts_ < maxAttempts &&
        nowSec >= t->retryAtSec_)
      t->status_ = TileStatus::Idle;
  }
  // Listeners of a cache hit may change what is wanted: the new list waits
  // for the next frame.
  const std::uint64_t generation = wantedGeneration_;
  // Entries stay queued after they start, and later passes skip them by status. The generation
  // check ends the walk once a listener has replaced the queue.
  for (std::size_t i = 0; i < queue_.size() && generation == wantedGeneration_; ++i) {
    if (!down && S().active >= S().maxDownloads) break;  // down, the cache alone answers
    // A shared copy, because a listener run by Start may rebuild queue_ and drop its reference to
    // the tile.
    const std::shared_ptr<MapTile> tile = queue_[i];
    if (tile->status_ == TileStatus::Idle && tile->used_ && !tile->waitingForNetwork_) Start(tile, down);
  }
}

bool TileManager::StartFromCache(MapTile& tile) {
  auto* cache = cache_.get();
  if (!cache) return false;
  const auto bytes = cache->TryGet(TileStorageCache::ProviderId(source.urlTemplate), tile.zoom(), tile.x(), tile.y());
  std::string ignored;  // a damaged cache entry is simply downloaded again
  // A hit runs Finish and its listeners before this returns.
  return bytes && Finish(tile, *bytes, ignored);
}

void TileManager::Start(const std::shared_ptr<MapTile>& tile, bool networkDown) {
  tile->status_ = TileStatus::Loading;
  if (StartFromCache(*tile)) return;
  if (networkDown) {
    tile->status_ = TileStatus::Idle;
    // Keeps Update from asking the cache for this tile again every frame; RetryFailedTiles clears
    // it when the network returns.
    tile->waitingForNetwork_ = true;
    return;
  }
  const std::string url = UrlFor(tile->zoom(), tile->x(), tile->y());
  if (url.empty()) {
    Fail(*tile, "the tile address template must be an http(s) address with {z}, {x} and {y}", false);
    return;
  }
  if (!fetcher_) fetcher_ = DefaultTileFetcher();
  if (!fetcher_) {
    Fail(*tile, "no tile fetcher is available", false);
    return;
  }
  ++S().active;
  // Lets the callback notice that the manager is gone before it touches any member through this.
  std::weak_ptr<int> alive = alive_;
  TileFetchRequest request{url, source.userAgent, source.limits.maxBytes};
  auto fetch = fetcher_->Fetch(request, [this, alive, tile](const TileFetchResult& result) {
    if (alive.expired()) return;
    OnFetched(tile, result, now_);
  });
  if (tile->status_ == TileStatus::Loading && fetch) inFlight_[tile->key()] = std::move(fetch);
}

void TileManager::EndDownload(std::uint64_t key) {
  // Only the call that removes the entry lowers the count, so a slot is not given back twice.
  if (inFlight_.erase(key) > 0) --S().active;
}

void TileManager::OnFetched(const std::shared_ptr<MapTile>& tile, const TileFetchResult& result, double nowSec) {
  EndDownload(tile->key());
  // The slot is already released by now; a result for a tile that is no longer loading is dropped.
  if (tile->status_ != TileStatus::Loading) return;
  now_ = nowSec;
  if (!result.answered || result.status < 200 || result.status >= 300) {
    std::string why = result.answered ? "HTTP " + std::to_string(result.status) : result.error;
    Fail(*tile, std::move(why), result.transient);
    return;
  }
  std::string error;
  if (!Finish(*tile, result.body, error)) {
    // Not transient, so Update will not retry a broken image by itself; RetryFailedTiles still
    // can.
    Fail(*tile, std::move(error), false);
    return;
  }
  // Stored only after decoding succeeded, so undecodable bytes do not enter the cache.
  if (auto* cache = cache_.get())
    cache->Put(TileStorageCache::ProviderId(source.urlTemplate), tile->zoom(), tile->x(), tile->y(), result.body);
  S().downloaded.InvokeIsolated("[TileManager] tileDownloaded", *tile);
}

// On a decoding error the tile is left untouched and the caller decides what follows: the cache
// path goes on to download, the network path fails the tile. On success the texture and status are
// set before the events run, so listeners see a loaded tile.
bool TileManager::Finish(MapTile& tile, const std::string& bytes, std::string& error) {
  TileDecodeResult decoded = DecodeTileImage(bytes, source.mipMaps, source.limits);
  if (!decoded.texture) {
    error = std::move(decoded.error);
    return false;
  }
  decoded.texture->SetName(std::to_string(tile.zoom()) + "/" + std::to_string(tile.x()) + "/" +
                           std::to_string(tile.y()));
  decoded.texture->wrapMode = TextureWrapMode::Clamp;
  if (source.compressTextures) {
    const TextureResult r = decoded.texture->Compress(false);
    if (!r.ok) Log::Warning("[TileManager] tile " + decoded.texture->name() + " left uncompressed: " + r.error);
  }
  tile.texture_ = std::move(decoded.texture);
  tile.status_ = TileStatus::Loaded;
  tile.error_.clear();
  tile.failedAttempts_ = 0;
  S().loaded.InvokeIsolated("[TileManager] tileLoaded", tile);
  tileChanged.InvokeIsolated("[TileManager] tileChanged", tile);
  return true;
}

void TileManager::Fail(MapTile& tile, std::string error, bool transient) {
  tile.status_ = TileStatus::Error;
  tile.error_ = std::move(error);
  tile.retryable_ = transient;
  ++tile.failedAttempts_;
  // The wait doubles with each failure: 1, 2, then 4 times retryBaseDelaySec after attempts one,
  // two and three.
  tile.retryAtSec_ = now_ + retryBaseDelaySec * std::exp2(tile.failedAttempts_ - 1);
  tileChanged.InvokeIsolated("[TileManager] tileChanged", tile);
}

// Picks an entry in this order: the one already held for this tile, a free one (attempts is 0), a
// new one while below the limit, and last an overwrite in rotation. The store therefore stays
// bounded.
void TileManager::Remember(const MapTile& tile) {
  RememberedFailure *slot = nullptr, *free = nullptr;
  for (auto& f : failures_) {
    if (f.attempts > 0 && f.key == tile.key()) slot = &f;
    if (f.attempts == 0 && !free) free = &f;
  }
  if (!slot) slot = free;
  if (!slot && failures_.size() < kRememberedFailures) slot = &failures_.emplace_back();
  if (!slot) {
    slot = &failures_[nextFailure_];
    nextFailure_ = (nextFailure_ + 1) % kRememberedFailures;
  }
  *slot = {tile.key(), tile.failedAttempts_, tile.retryable_, tile.retryAtSec_, tile.error_};
}

void TileManager::Recall(MapTile& tile) {
  for (auto& f : failures_) {
    if (f.attempts == 0 || f.key != tile.key()) continue;
    tile.status_ = TileStatus::Error;
    tile.failedAttempts_ = f.attempts;
    tile.retryable_ = f.retryable;
    tile.retryAtSec_ = f.retryAtSec;
    tile.error_ = std::move(f.error);
    // Frees the entry, since the tile itself now carries the failure.
    f.attempts = 0;
    return;
  }
}

void TileManager::Dispose(MapTile& tile) {
  // Must come before the status changes, as only a tile still in Error is remembered.
  if (tile.status_ == TileStatus::Error && tile.failedAttempts_ > 0) Remember(tile);
  if (auto it = inFlight_.find(tile.key()); it != inFlight_.end()) {
    it->second->Cancel();
    EndDownload(tile.key());
  }
  tile.status_ = TileStatus::Disposed;
  tile.texture_.reset();
  // Removes only the lookup entry; UnloadUnusedTiles is still iterating tiles_ and erases the
  // disposed tiles after its loop.
  byKey_.erase(tile.key());
}

int TileManager::UnloadUnusedTiles() {
  int count = 0;
  for (auto& t : tiles_) {
    if (t->used_ || t->isBlocked()) continue;
    Dispose(*t);
    ++count;
  }
  std::erase_if(tiles_, [](const auto& t) { return t->status_ == TileStatus::Disposed; });
  return count;
}

// Gives waiting and failed tiles a fresh start, including those that exist only as remembered
// failures. Nothing is fetched here; the next walk of the queue starts those still wanted.
void TileManager::RetryFailedTiles() {
  for (auto& t : tiles_) {
    t->waitingForNetwork_ = false;
    if (t->status_ != TileStatus::Error) continue;
    t->status_ = TileStatus::Idle;
    t->failedAttempts_ = 0;
  }
  failures_.clear();
  nextFailure_ = 0;
}

}  // namespace engine
