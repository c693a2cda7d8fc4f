#include "engine/mapview/tile_decoder.h"

#include <cstring>
#include <limits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace engine {

TileDecodeResult DecodeTileImage(std::string_view bytes, bool mipMaps, const TileDecodeLimits& limits) {
  if (bytes.empty()) return {nullptr, "empty tile image"};
  if (bytes.size() > limits.maxBytes || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return {nullptr, "tile image of " + std::to_string(bytes.size()) + " bytes exceeds the limit of " +
                         std::to_string(limits.maxBytes)};
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &channels))
    return {nullptr, std::string("unreadable tile image: ") + stbi_failure_reason()};
  if (w < 1 || h < 1 || w > limits.maxSidePx || h > limits.maxSidePx)
    return {nullptr, "tile image of " + std::to_string(w) + "x" + std::to_string(h) + " exceeds the limit of " +
                         std::to_string(limits.maxSidePx) + " pixels a side"};
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!pixels) return {nullptr, std::string("broken tile image: ") + stbi_failure_reason()};
  auto tex = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA32, mipMaps ? Texture2D::FullMipCount(w, h) : 1);
  auto out = tex->MutablePixelData(0);
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y)  // images are stored top-down, textures bottom-up
    std::memcpy(out.data() + static_cast<std::size_t>(h - 1 - y) * row, pixels + static_cast<std::size_t>(y) * row, row);
  stbi_image_free(pixels);
  tex->Apply(mipMaps, false);
  return {tex, {}};
}

}  // namespace engine
