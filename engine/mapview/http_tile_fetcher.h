#pragma once
// Tile downloads over the engine's shared HTTP client: verified TLS, no
// redirects, the game's user agent, answers capped in size.

#include "engine/mapview/tile_fetcher.h"

namespace engine {

class HttpTileFetcher final : public TileFetcher {
 public:
  std::shared_ptr<TileFetch> Fetch(const TileFetchRequest& request, Callback onDone) override;
};

}  // namespace engine
