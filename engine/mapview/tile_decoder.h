#pragma once
// Turns downloaded tile images (PNG, JPEG) into readable RGBA textures.
// Broken data and images beyond the size limits give an error, never a crash.

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/image_decoder.h"
#include "engine/render/texture.h"

namespace engine {

// Encoded bytes, pixels a side and pixels in all; defaults in image_decoder.h.
using TileDecodeLimits = ImageDecodeLimits;

struct TileDecodeResult {
  std::shared_ptr<Texture2D> texture;  // nullptr on failure
  std::string error;
};

// RGBA32, rows bottom-up, readable; `mipMaps` gives it a full mip chain
// (built and uploaded here).
TileDecodeResult DecodeTileImage(std::string_view bytes, bool mipMaps, const TileDecodeLimits& limits = {});

}  // namespace engine
