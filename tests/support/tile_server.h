#pragma once
// A loopback raster tile server for map tests: answers "/{z}/{x}/{y}.png"
// with a PNG made on the fly, one flat colour per tile (ColorOf), and can
// delay, fail, stall or send garbage per tile, per level or for everything.
// Plus PumpUntil: steps a test world while real answers come in, blocking on
// the HTTP client's queue rather than sleeping.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "engine/render/texture.h"
#include "tests/support/test_world.h"
#include "tools/loopback/loopback_server.h"

namespace kemu::test {

struct TileRule {
  int status = 200;      // HTTP status; default 200
  int delayMs = 0;       // wait before answering; default 0
  bool garbage = false;  // answer 200 with bytes that are no image; default false
  bool stall = false;    // never answer; default false
  int sidePx = 0;        // PNG side; default 0 = the server's side
};

class TileServer {
 public:
  explicit TileServer(int sidePx = 256);

  // "http://127.0.0.1:PORT/{z}/{x}/{y}.png"
  std::string urlTemplate() const;

  void SetDefaultRule(TileRule rule);
  void SetLevelRule(int zoom, TileRule rule);
  void SetTileRule(int zoom, int x, int y, TileRule rule);
  void ClearRules();

  // Tile requests received, all or for one tile.
  int requestCount() const;
  int RequestsFor(int zoom, int x, int y) const;
  std::vector<loopback::RecordedRequest> requests() const { return server_.requests(); }

  static engine::Color32 ColorOf(int zoom, int x, int y);
  static std::string Png(int sidePx, engine::Color32 color);

 private:
  loopback::LoopbackReply Answer(const loopback::RecordedRequest& request);
  TileRule RuleFor(int zoom, int x, int y) const;

  int sidePx_;
  mutable std::mutex mutex_;
  TileRule defaultRule_;
  std::map<int, TileRule> levelRules_;
  std::map<std::tuple<int, int, int>, TileRule> tileRules_;
  loopback::LoopbackServer server_;
};

// How long PumpUntil keeps going before it gives up. Only a guard against a
// hang: decoding and compressing a few hundred tiles under a sanitizer on a
// loaded machine takes tens of seconds, and no test may fail for being slow.
inline constexpr std::chrono::seconds kPumpCap{300};

// Steps `world` (frames of dt) until `done` holds, waiting on the shared HTTP
// client's answer queue between frames; false after `cap` of real time.
bool PumpUntil(TestWorld& world, const std::function<bool()>& done, std::chrono::milliseconds cap = kPumpCap,
               double dt = 1.0 / 60.0);

}  // namespace kemu::test
