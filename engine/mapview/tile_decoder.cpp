/*
 * Passes the bytes to the shared image decoder and prefixes a failure with "tile image: " to show
 * where it arose.
 */
#include "engine/mapview/tile_decoder.h"

#include "engine/render/image_texture.h"

namespace engine {

TileDecodeResult DecodeTileImage(std::string_view bytes, bool mipMaps, const TileDecodeLimits& limits) {
  ImageTextureResult decoded = DecodeImageTexture(bytes, mipMaps, limits);
  if (!decoded.texture) return {nullptr, "tile image: " + decoded.error};
  return {std::move(decoded.texture), {}};
}

}  // namespace engine
