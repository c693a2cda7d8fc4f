#pragma once
// Decodes downloaded tile images (PNG, JPEG) into readable RGBA textures.
// Broken data and images beyond the size limits give an error, never a crash.

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/texture.h"

namespace engine {

struct TileDecodeLimits {
  std::size_t maxBytes = 4 << 20;  // encoded bytes; default 4 MiB
  int maxSidePx = 2048;            // pixels per side; default 2048
};

struct TileDecodeResult {
  std::shared_ptr<Texture2D> texture;  // nullptr on failure
  std::string error;
};

// RGBA32, rows bottom-up, readable; `mipMaps` gives it a full mip chain
// (built and uploaded here).
TileDecodeResult DecodeTileImage(std::string_view bytes, bool mipMaps, const TileDecodeLimits& limits = {});

}  // namespace engine
