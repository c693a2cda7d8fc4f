/*
 * Decodes the bytes and hands the pixels to a new texture; a failure at either step returns a null
 * texture with the reason.
 */
#include "engine/render/image_texture.h"

namespace engine {

ImageTextureResult DecodeImageTexture(std::string_view bytes, bool mipMaps, const ImageDecodeLimits& limits) {
  DecodedImage image = DecodeImage(bytes, limits);
  if (!image.ok()) return {nullptr, std::move(image.error)};
  auto tex = std::make_shared<Texture2D>(image.width, image.height, TextureFormat::RGBA32,
                                         mipMaps ? Texture2D::FullMipCount(image.width, image.height) : 1);
  // The pixel buffer is given up here, so image.rgba must not be read afterwards.
  if (!tex->AdoptPixelData(std::move(image.rgba))) return {nullptr, "the decoder gave a wrong number of bytes"};
  tex->Apply(mipMaps, false);
  return {tex, {}};
}

}  // namespace engine
