#pragma once
// Texture formats: which are plain (CPU-addressable texels) and which are GPU
// block formats, their byte layouts, and texel conversion to and from RGBA.
//
// There is no GPU here. A texture in a block format holds the very blocks a
// GPU would sample, so its memory is the real compressed size; the texels of
// the formats with a block codec (block_compression.h) are read by decoding
// them.

#include <cstddef>
#include <cstdint>

namespace engine {

struct Color32;

enum class TextureFormat {
  RGBA32,     // bytes r, g, b, a
  RGB24,      // bytes r, g, b
  Alpha8,     // byte a
  ARGB4444,   // 16-bit little-endian word: a<<12 | r<<8 | g<<4 | b
  ARGB32,     // bytes a, r, g, b
  RGB565,     // 16-bit little-endian word: r<<11 | g<<5 | b
  RGBA4444,   // 16-bit little-endian word: r<<12 | g<<8 | b<<4 | a
  BGRA32,     // bytes b, g, r, a
  RGBAHalf,   // four IEEE half floats
  RGBAFloat,  // four IEEE floats
  RG16,       // bytes r, g
  R8,         // byte r
  // GPU block formats (4x4 blocks unless the name says otherwise).
  DXT1,
  DXT5,
  ETC_RGB4,
  ETC2_RGB,
  ETC2_RGBA8,
  ASTC_4x4,
  ASTC_6x6,
};

const char* ToString(TextureFormat format);

// True for the GPU block formats.
bool IsCompressedFormat(TextureFormat format);
// True when the format stores an alpha channel.
bool HasAlpha(TextureFormat format);
// Bytes one texel of a plain format takes; 0 for block formats, whose texels
// exist only inside their blocks.
int StorageBytesPerPixel(TextureFormat format);
// Bytes a level of width x height takes, in memory and on the GPU (whole
// blocks for block formats).
std::size_t GpuBytes(TextureFormat format, int width, int height);

// Texel conversion for the plain formats. A block format has no texel of its
// own: DecodeTexel gives opaque black and EncodeTexel writes nothing.
Color32 DecodeTexel(TextureFormat format, const std::uint8_t* texel);
void EncodeTexel(TextureFormat format, Color32 c, std::uint8_t* texel);

// The same for `count` consecutive texels of a plain format, to and from
// RGBA 8-bit (4 bytes a texel), with the format chosen once, not per texel.
void DecodeTexelsToRgba(TextureFormat format, const std::uint8_t* texels, std::size_t count, std::uint8_t* rgba);
void EncodeRgbaToTexels(TextureFormat format, const std::uint8_t* rgba, std::size_t count, std::uint8_t* texels);

// True when every byte of a texel is an independent 8-bit channel, so mip
// levels can be averaged byte by byte.
bool IsBytewiseFormat(TextureFormat format);

}  // namespace engine
