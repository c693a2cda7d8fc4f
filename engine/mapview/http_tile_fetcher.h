#pragma once
// Tile downloads over the engine's shared HTTP client: verified TLS, no
// redirects, the game's user agent, answers capped in size.

#include <string>

#include "engine/mapview/tile_fetcher.h"

namespace engine {

class HttpTileFetcher final : public TileFetcher {
 public:
  std::shared_ptr<TileFetch> Fetch(const TileFetchRequest& request, Callback onDone) override;
  // Unreachable while the shared client is offline, unless the template names
  // this machine (the client lets those through).
  bool Reachable(const std::string& urlTemplate) override;

 private:
  std::string checkedTemplate_;  // the last template looked at, and whether it is this machine
  bool checkedLocal_ = false;
  bool checked_ = false;
};

}  // namespace engine
