/*
 * Answers map tile requests on loopback with PNGs generated per request. A path is parsed into
 * zoom, x and y, the matching rule is copied out under the mutex, and that copy picks a
 * flat-colour image, a bare error status, a stall or garbage bytes. The setters and the lookup
 * share the mutex, so a test may change rules while requests arrive. Request counts are worked out
 * afresh from the loopback server's own record.
 */
#include "tests/support/tile_server.h"

#include <cstdio>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/net/http_client.h"

namespace kemu::test {

TileServer::TileServer(int sidePx) : sidePx_(sidePx) {
  server_.SetDefaultHandler([this](const loopback::RecordedRequest& r) { return Answer(r); });
}

std::string TileServer::urlTemplate() const { return server_.url("/{z}/{x}/{y}.png"); }

void TileServer::SetDefaultRule(TileRule rule) {
  std::lock_guard lock(mutex_);
  defaultRule_ = rule;
}
void TileServer::SetLevelRule(int zoom, TileRule rule) {
  std::lock_guard lock(mutex_);
  levelRules_[zoom] = rule;
}
void TileServer::SetTileRule(int zoom, int x, int y, TileRule rule) {
  std::lock_guard lock(mutex_);
  tileRules_[{zoom, x, y}] = rule;
}
void TileServer::ClearRules() {
  std::lock_guard lock(mutex_);
  defaultRule_ = {};
  levelRules_.clear();
  tileRules_.clear();
}

TileRule TileServer::RuleFor(int zoom, int x, int y) const {
  std::lock_guard lock(mutex_);
  // The narrowest rule wins whole and is not merged with wider ones. With level 16 set to status
  // 500, a tile rule that sets only delayMs still answers 200.
  if (auto it = tileRules_.find({zoom, x, y}); it != tileRules_.end()) return it->second;
  if (auto it = levelRules_.find(zoom); it != levelRules_.end()) return it->second;
  return defaultRule_;
}

int TileServer::requestCount() const { return static_cast<int>(server_.requests().size()); }

int TileServer::RequestsFor(int zoom, int x, int y) const {
  const std::string path = "/" + std::to_string(zoom) + "/" + std::to_string(x) + "/" + std::to_string(y) + ".png";
  int n = 0;
  for (const auto& r : server_.requests()) n += r.path == path;
  return n;
}

engine::Color32 TileServer::ColorOf(int zoom, int x, int y) {
  // Tile 16/34118/23898 gives (160, 70, 90). x and y wrap, so tiles 256 apart share a colour, and
  // zoom * 10 fits a byte up to zoom 25.
  return {static_cast<std::uint8_t>(zoom * 10), static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(y % 256),
          255};
}

std::string TileServer::Png(int sidePx, engine::Color32 color) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(sidePx) * static_cast<std::size_t>(sidePx) * 3);
  for (std::size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = color.r;
    pixels[i + 1] = color.g;
    pixels[i + 2] = color.b;
  }
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<std::size_t>(size));
      },
      &out, sidePx, sidePx, 3, pixels.data(), sidePx * 3);
  return out;
}

loopback::LoopbackReply TileServer::Answer(const loopback::RecordedRequest& request) {
  int z = 0, x = 0, y = 0;
  char tail[8] = {};
  // The width in %3s keeps the extension and its terminator inside tail.
  if (std::sscanf(request.path.c_str(), "/%d/%d/%d.%3s", &z, &x, &y, tail) != 4) return {404, "not a tile"};
  const TileRule rule = RuleFor(z, x, y);
  loopback::LoopbackReply reply;
  // Closing after each answer lets the server stop at once when a test ends
  // instead of waiting out the client's kept-alive connection.
  reply.headers.push_back({"Connection", "close"});
  reply.delayMs = rule.delayMs;
  reply.status = rule.status;
  if (rule.stall) reply.fault = loopback::LoopbackFault::Stall;
  // Delay and stall are already set here, so they apply to error statuses too, which go out
  // without an image.
  if (rule.status != 200) return reply;
  reply.contentType = "image/png";
  if (rule.garbage) {
    reply.fault = loopback::LoopbackFault::GarbageBody;
    return reply;
  }
  reply.body = Png(rule.sidePx > 0 ? rule.sidePx : sidePx_, ColorOf(z, x, y));
  return reply;
}

bool PumpUntil(TestWorld& world, const std::function<bool()>& done, std::chrono::milliseconds cap, double dt) {
  const auto end = std::chrono::steady_clock::now() + cap;
  while (!done()) {
    // The cap is checked after done(), so a condition that already holds succeeds even with a cap
    // of zero.
    if (std::chrono::steady_clock::now() > end) return false;
    engine::HttpClient::Shared().WaitForCompletions(std::chrono::milliseconds(20));
    world.Step(dt);
  }
  return true;
}

}  // namespace kemu::test
