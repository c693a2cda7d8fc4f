/*
 * Converts texture levels between plain texels and 4x4 blocks, in both directions. Encoding turns
 * a band of four rows into RGBA, cuts it into padded blocks and has stb_dxt compress each one;
 * decoding expands a block into 16 RGBA texels and keeps those inside the level. Reading a whole
 * level and reading one texel go through the same DecodeBlock, so both give the same colours. No
 * state lives between calls, and formats are not checked here: whatever is not DXT5 is handled as
 * DXT1.
 */
#include "engine/render/block_compression.h"

#include <algorithm>
#include <cstring>

#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>

namespace engine {
namespace {

constexpr std::size_t kTexelsPerBlock = 16;

std::size_t BlockBytes(TextureFormat format) { return format == TextureFormat::DXT5 ? 16 : 8; }
// Rounds up so that a partly filled column still gets a block: width 4 gives 1, width 5 gives 2.
std::size_t BlocksAcross(int width) { return (static_cast<std::size_t>(width) + 3) / 4; }

// Fills the low bits with a copy of the top bits so the full range is reached: red 31 becomes 248
// | 7 = 255, where a shift alone would stop at 248.
void Expand565(unsigned v, std::uint8_t* rgb) {
  const unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  rgb[0] = static_cast<std::uint8_t>(r << 3 | r >> 2);
  rgb[1] = static_cast<std::uint8_t>(g << 2 | g >> 4);
  rgb[2] = static_cast<std::uint8_t>(b << 3 | b >> 2);
}

// The 16 texels (RGBA, row by row) of a colour block. BC1 alone knows the
// three-colour mode with transparent black (first end point not above the
// second); BC3's colour block always has four colours.
void DecodeColorBlock(const std::uint8_t* block, bool bc1, std::uint8_t (*out)[4]) {
  // The end points are stored low byte first; building them from bytes keeps this independent of
  // the host's byte order.
  const unsigned c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
  std::uint8_t palette[4][4] = {};
  Expand565(c0, palette[0]);
  Expand565(c1, palette[1]);
  const bool fourColours = !bc1 || c0 > c1;
  // With end points 255 and 0, a channel's other two entries are 170 and 85 in four-colour mode,
  // and 127 and 0 in three-colour mode.
  for (int c = 0; c < 3; ++c) {
    const int a = palette[0][c], b = palette[1][c];
    // The 1/3 and 2/3 points, truncated, as the encoder assumes.
    palette[2][c] = static_cast<std::uint8_t>(fourColours ? (2 * a + b) / 3 : (a + b) / 2);
    palette[3][c] = static_cast<std::uint8_t>(fourColours ? (a + 2 * b) / 3 : 0);
  }
  palette[0][3] = palette[1][3] = palette[2][3] = 255;
  palette[3][3] = fourColours ? 255 : 0;
  // Two bits a texel, texel 0 in the lowest. The last byte is widened before its shift because as
  // an int it could reach the sign bit.
  const std::uint32_t indices = block[4] | block[5] << 8 | block[6] << 16 | static_cast<std::uint32_t>(block[7]) << 24;
  for (std::size_t i = 0; i < kTexelsPerBlock; ++i) std::memcpy(out[i], palette[(indices >> (2 * i)) & 3], 4);
}

// Overwrites the alpha of the 16 texels from a BC3 alpha block.
void DecodeAlphaBlock(const std::uint8_t* block, std::uint8_t (*out)[4]) {
  const int a0 = block[0], a1 = block[1];
  std::uint8_t palette[8] = {static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
  // The order of the end points picks the mode: six blends between them, or four blends plus exact
  // 0 and 255. Adding 3 before dividing by 7, or 2 before dividing by 5, rounds to nearest: 255
  // and 0 give 1533 / 7 = 219 as the first blend.
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) palette[i + 1] = static_cast<std::uint8_t>(((7 - i) * a0 + i * a1 + 3) / 7);
  } else {
    for (int i = 1; i < 5; ++i) palette[i + 1] = static_cast<std::uint8_t>(((5 - i) * a0 + i * a1 + 2) / 5);
    palette[6] = 0;
    palette[7] = 255;
  }
  std::uint64_t indices = 0;
  // Three bits a texel make 48 bits. They are gathered in 64 because texel 10 uses bits 30 to 32
  // and would straddle two 32-bit words.
  for (int b = 0; b < 6; ++b) indices |= static_cast<std::uint64_t>(block[2 + b]) << (8 * b);
  for (std::size_t i = 0; i < kTexelsPerBlock; ++i) out[i][3] = palette[(indices >> (3 * i)) & 7];
}

void DecodeBlock(TextureFormat format, const std::uint8_t* block, std::uint8_t (*out)[4]) {
  if (format == TextureFormat::DXT5) {
    DecodeColorBlock(block + 8, false, out);
    // Must come after the colour block, which writes all four bytes of each texel and would reset
    // alpha to 255.
    DecodeAlphaBlock(block, out);
  } else {
    DecodeColorBlock(block, true, out);
  }
}

// Copies the texels of block column `bx` out of a band of `rows` RGBA rows,
// repeating the last column and row where the level ends inside the block.
void GatherBlock(const std::uint8_t* band, int width, int rows, std::size_t bx, std::uint8_t* block) {
  const int x0 = static_cast<int>(bx * 4);
  for (int r = 0; r < 4; ++r) {
    // In a band of 2 rows, block rows 2 and 3 read row 1 again. `rows` must be at least 1.
    const std::uint8_t* row =
        band + static_cast<std::size_t>(std::min(r, rows - 1)) * static_cast<std::size_t>(width) * 4;
    if (x0 + 4 <= width) {
      std::memcpy(block + static_cast<std::size_t>(r) * 16, row + static_cast<std::size_t>(x0) * 4, 16);
      continue;
    }
    // At the right edge each column is clamped on its own: with width 5, block column 1 starts at
    // texel 4 and copies that texel four times.
    for (int c = 0; c < 4; ++c)
      std::memcpy(block + static_cast<std::size_t>(r) * 16 + static_cast<std::size_t>(c) * 4,
                  row + static_cast<std::size_t>(std::min(x0 + c, width - 1)) * 4, 4);
  }
}

}  // namespace

bool HasBlockCodec(TextureFormat format) { return format == TextureFormat::DXT1 || format == TextureFormat::DXT5; }

std::vector<std::uint8_t> EncodeBlocks(TextureFormat target, TextureFormat source, std::span<const std::uint8_t> texels,
                                       int width, int height, bool highQuality) {
  const std::size_t across = BlocksAcross(width), bytes = BlockBytes(target);
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(source));
  // dst below advances a block at a time without a bounds check, so this size must cover every
  // block, the padded ones included.
  std::vector<std::uint8_t> out(GpuBytes(target, width, height));
  // Four rows at a time turned into RGBA, then cut into blocks.
  std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * 4 * 4);
  std::uint8_t block[kTexelsPerBlock * 4];
  // With alpha set, stb_dxt writes 16 bytes, otherwise 8. This has to agree with BlockBytes, which
  // sets the step of dst.
  const int alpha = target == TextureFormat::DXT5 ? 1 : 0;
  const int mode = highQuality ? STB_DXT_HIGHQUAL : STB_DXT_NORMAL;
  std::uint8_t* dst = out.data();
  for (int y = 0; y < height; y += 4) {
    // A height of 6 gives bands of 4 and 2 rows. Only the rows that exist are decoded, so the read
    // stays inside the level.
    const int rows = std::min(4, height - y);
    const std::size_t first = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    DecodeTexelsToRgba(source, texels.data() + first * bpp,
                       static_cast<std::size_t>(rows) * static_cast<std::size_t>(width), band.data());
    for (std::size_t bx = 0; bx < across; ++bx, dst += bytes) {
      GatherBlock(band.data(), width, rows, bx, block);
      stb_compress_dxt_block(dst, block, alpha, mode);
    }
  }
  return out;
}

void DecodeBlocks(TextureFormat format, std::span<const std::uint8_t> blocks, int width, int height,
                  std::uint8_t* rgba) {
  const std::size_t across = BlocksAcross(width), bytes = BlockBytes(format);
  std::uint8_t texels[kTexelsPerBlock][4];
  for (int by = 0; by * 4 < height; ++by)
    for (std::size_t bx = 0; bx < across; ++bx) {
      DecodeBlock(format, blocks.data() + (static_cast<std::size_t>(by) * across + bx) * bytes, texels);
      const int x0 = static_cast<int>(bx * 4), y0 = by * 4;
      // Drops the padding texels, which would otherwise spill into the next row or past the end of
      // rgba: with width 6 the second block copies 2 columns.
      const int w = std::min(4, width - x0), h = std::min(4, height - y0);
      for (int r = 0; r < h; ++r)
        std::memcpy(rgba + ((static_cast<std::size_t>(y0 + r)) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x0)) *
                               4,
                    texels[static_cast<std::size_t>(r) * 4], static_cast<std::size_t>(w) * 4);
    }
}

Color32 DecodeBlockTexel(TextureFormat format, std::span<const std::uint8_t> blocks, int width, int x, int y) {
  std::uint8_t texels[kTexelsPerBlock][4];
  // x and y must lie inside the level. For width 10, texel (5, 6) is in block 1 * 3 + 1 = 4, at
  // index 2 * 4 + 1 = 9 within it.
  const std::size_t block = static_cast<std::size_t>(y / 4) * BlocksAcross(width) + static_cast<std::size_t>(x / 4);
  DecodeBlock(format, blocks.data() + block * BlockBytes(format), texels);
  const std::uint8_t* t = texels[(y % 4) * 4 + x % 4];
  return {t[0], t[1], t[2], t[3]};
}

}  // namespace engine
