#include "engine/render/image_texture.h"

namespace engine {

ImageTextureResult DecodeImageTexture(std::string_view bytes, bool mipMaps, const ImageDecodeLimits& limits) {
  DecodedImage image = DecodeImage(bytes, limits);
  if (!image.ok()) return {nullptr, std::move(image.error)};
  auto tex = std::make_shared<Texture2D>(image.width, image.height, TextureFormat::RGBA32,
                                         mipMaps ? Texture2D::FullMipCount(image.width, image.height) : 1);
  tex->mutableRawData() = std::move(image.rgba);
  tex->Apply(mipMaps, false);
  return {tex, {}};
}

}  // namespace engine
