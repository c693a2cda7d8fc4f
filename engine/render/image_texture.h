#pragma once
// Encoded images (PNG, JPEG) made into readable RGBA textures through the
// engine's one image decoder; broken bytes or an image beyond the limits give
// an error, never a crash.

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/image_decoder.h"
#include "engine/render/texture.h"

namespace engine {

struct ImageTextureResult {
  std::shared_ptr<Texture2D> texture;  // nullptr on failure
  std::string error;                   // the decoder's reason; empty on success
};

// RGBA32, rows bottom-up, readable and uploaded; `mipMaps` gives it a full
// mip chain.
ImageTextureResult DecodeImageTexture(std::string_view bytes, bool mipMaps, const ImageDecodeLimits& limits = {});

}  // namespace engine
