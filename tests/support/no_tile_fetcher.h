#pragma once
// A tile fetcher whose tiles never arrive, for map tests that need the map's
// geometry and not its pictures. Each fetch is still a handle the manager
// keeps in flight: without one it could never count the download as ended,
// and the process-wide download slots it took would stay taken for every
// later map.

#include <memory>

#include "engine/mapview/tile_fetcher.h"

namespace kemu::test {

class NeverArrives final : public engine::TileFetch {
 public:
  void Cancel() override {}
};

class NoTileFetcher final : public engine::TileFetcher {
 public:
  std::shared_ptr<engine::TileFetch> Fetch(const engine::TileFetchRequest&, Callback) override {
    return std::make_shared<NeverArrives>();
  }
};

}  // namespace kemu::test
