#pragma once
// The GPU block formats this engine encodes and decodes on the CPU: BC1
// (DXT1: 8 bytes a 4x4 block, opaque) and BC3 (DXT5: 16 bytes, a BC1 colour
// block after a block of interpolated alpha). Encoding is stb_dxt's; decoding
// follows the formats' definition with the rounding stb_dxt's encoder aims at.
// Blocks run along the rows as stored (row 0 first); a level whose side is not
// a multiple of 4 is padded by repeating its last column and row.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

// True for DXT1 and DXT5.
bool HasBlockCodec(TextureFormat format);

// Blocks of `target` (a format with a block codec) for a level of
// width x height texels in the plain format `source`.
std::vector<std::uint8_t> EncodeBlocks(TextureFormat target, TextureFormat source, std::span<const std::uint8_t> texels,
                                       int width, int height, bool highQuality);

// The RGBA texels (width x height, 4 bytes each) of a level of blocks.
void DecodeBlocks(TextureFormat format, std::span<const std::uint8_t> blocks, int width, int height,
                  std::uint8_t* rgba);

// One texel of a level of blocks `width` texels wide.
Color32 DecodeBlockTexel(TextureFormat format, std::span<const std::uint8_t> blocks, int width, int x, int y);

}  // namespace engine
