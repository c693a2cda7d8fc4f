#pragma once
// CPU resizing of RGBA 8-bit images (rows bottom-up, 4 bytes a texel).
// Area averages every source texel under a destination texel (best for
// shrinking); Bilinear samples the source at each destination texel's centre.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

enum class ResizeFilter { Area, Bilinear };

// Resizes `src` (sw x sh) into `dst` (dw x dh); both hold RGBA texels.
void ResizeRgba(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh, ResizeFilter filter);

// A level of `src` as RGBA texels, read as a GPU would (readability ignored,
// blocks decoded; a block format without a codec reads as zeros).
std::vector<std::uint8_t> DecodeLevelRgba(const Texture2D& src, int level = 0);

// A new readable texture of w x h in the plain `format` holding `src`
// resized; nullptr (and logged) for a destroyed source, a size that is not
// positive or a block format.
std::shared_ptr<Texture2D> ResizeTexture(const Texture2D& src, int w, int h, ResizeFilter filter,
                                         TextureFormat format = TextureFormat::RGBA32);

}  // namespace engine
