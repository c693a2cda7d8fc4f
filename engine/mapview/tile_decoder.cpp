#include "engine/mapview/tile_decoder.h"

namespace engine {

TileDecodeResult DecodeTileImage(std::string_view bytes, bool mipMaps, const TileDecodeLimits& limits) {
  DecodedImage image = DecodeImage(bytes, limits);
  if (!image.ok()) return {nullptr, "tile image: " + image.error};
  auto tex = std::make_shared<Texture2D>(image.width, image.height, TextureFormat::RGBA32,
                                         mipMaps ? Texture2D::FullMipCount(image.width, image.height) : 1);
  tex->mutableRawData() = std::move(image.rgba);
  tex->Apply(mipMaps, false);
  return {tex, {}};
}

}  // namespace engine
