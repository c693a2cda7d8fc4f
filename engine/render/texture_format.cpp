/*
 * Defines how a texel of each format lies in memory and converts it to and from 8-bit channels.
 * DecodeTexel and EncodeTexel hold the layouts of the plain formats; the two bulk functions take
 * shortcuts for common layouts and otherwise call them once per texel. Block formats have sizes
 * here but no texel layout: decoding yields opaque black and encoding writes nothing.
 */
#include "engine/render/texture_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/texture.h"

namespace engine {
namespace {

// Low byte first whatever the host's byte order, and from any address, aligned or not.
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void WriteU16(std::uint8_t* p, unsigned v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
// Times 17 repeats the nibble in both halves, so 0xA gives 0xAA and 15 gives 255. The mask lets
// callers pass a shifted word with higher bits still set.
std::uint8_t Expand4(unsigned v) { return static_cast<std::uint8_t>((v & 0xF) * 17); }
// Nearest step of 17: 127 gives 135 / 17 = 7 and 128 gives 136 / 17 = 8. It undoes Expand4
// exactly.
unsigned Reduce4(std::uint8_t v) { return (static_cast<unsigned>(v) + 8) / 17; }

// Exponent 0 holds subnormals in units of 2^-24, and 31 holds infinity or NaN. Otherwise the
// hidden bit 0x400 is put back: 0x3C00 has exponent 15 and mantissa 0, so 1024 * 2^-10 = 1.
float HalfToFloat(std::uint16_t h) {
  const int exp = (h >> 10) & 0x1F;
  const int mant = h & 0x3FF;
  float v;
  if (exp == 0)
    v = std::ldexp(static_cast<float>(mant), -24);
  else if (exp == 31)
    v = mant ? NAN : INFINITY;
  else
    v = std::ldexp(static_cast<float>(mant | 0x400), exp - 25);
  return (h & 0x8000) ? -v : v;
}

// Negatives, zero and NaN all fail the first test and come out as 0, so the sign bit is never set.
std::uint16_t FloatToHalf(float f) {
  // Only 0..1 colour values pass through here; rounding to nearest is enough.
  if (!(f > 0.0f)) return 0;
  if (f >= 65504.0f) return 0x7BFF;
  int exp = 0;
  const float m = std::frexp(f, &exp);  // f = m * 2^exp, m in [0.5, 1)
  // The half bias is 15, less 1 because frexp's m starts at 0.5 rather than 1. For f = 1, m is 0.5
  // and exp 1, so e is 15 and the result 0x3C00.
  int e = exp + 14;
  // Too small for a normal half, so the value is stored as a count of 2^-24 with exponent 0.
  if (e <= 0) return static_cast<std::uint16_t>(std::lround(std::ldexp(f, 24)));
  unsigned mant = static_cast<unsigned>(std::lround((m * 2.0f - 1.0f) * 1024.0f));
  // Rounding can overfill the mantissa: 0.99999 gives 1024 with e 14, which must carry into the
  // exponent to become 0x3C00, that is 1.
  if (mant == 1024) {
    mant = 0;
    ++e;
  }
  return static_cast<std::uint16_t>((e << 10) | mant);
}

// Reorders the bytes of 4-byte texels: output byte k is input byte K.
template <int K0, int K1, int K2, int K3>
void Shuffle4(const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  // The buffers must not overlap, because out[0] is written before the other input bytes are read.
  for (std::size_t i = 0; i < count; ++i, in += 4, out += 4) {
    out[0] = in[K0];
    out[1] = in[K1];
    out[2] = in[K2];
    out[3] = in[K3];
  }
}

std::uint8_t UnitToByte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

const char* ToString(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGBA32:
      return "RGBA32";
    case TextureFormat::RGB24:
      return "RGB24";
    case TextureFormat::Alpha8:
      return "Alpha8";
    case TextureFormat::ARGB4444:
      return "ARGB4444";
    case TextureFormat::ARGB32:
      return "ARGB32";
    case TextureFormat::RGB565:
      return "RGB565";
    case TextureFormat::RGBA4444:
      return "RGBA4444";
    case TextureFormat::BGRA32:
      return "BGRA32";
    case TextureFormat::RGBAHalf:
      return "RGBAHalf";
    case TextureFormat::RGBAFloat:
      return "RGBAFloat";
    case TextureFormat::RG16:
      return "RG16";
    case TextureFormat::R8:
      return "R8";
    case TextureFormat::DXT1:
      return "DXT1";
    case TextureFormat::DXT5:
      return "DXT5";
    case TextureFormat::ETC_RGB4:
      return "ETC_RGB4";
    case TextureFormat::ETC2_RGB:
      return "ETC2_RGB";
    case TextureFormat::ETC2_RGBA8:
      return "ETC2_RGBA8";
    case TextureFormat::ASTC_4x4:
      return "ASTC_4x4";
    case TextureFormat::ASTC_6x6:
      return "ASTC_6x6";
  }
  return "?";
}

// Relies on the enum's order: block formats must come from DXT1 on and plain ones before it.
bool IsCompressedFormat(TextureFormat format) {
  return static_cast<int>(format) >= static_cast<int>(TextureFormat::DXT1);
}

// Formats not listed count as having alpha, so a new opaque one must be added here. Compress picks
// its target format by this answer.
bool HasAlpha(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGB24:
    case TextureFormat::RGB565:
    case TextureFormat::RG16:
    case TextureFormat::R8:
    case TextureFormat::DXT1:
    case TextureFormat::ETC_RGB4:
    case TextureFormat::ETC2_RGB:
      return false;
    default:
      return true;
  }
}

int StorageBytesPerPixel(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGB24:
      return 3;
    case TextureFormat::Alpha8:
    case TextureFormat::R8:
      return 1;
    case TextureFormat::ARGB4444:
    case TextureFormat::RGB565:
    case TextureFormat::RGBA4444:
    case TextureFormat::RG16:
      return 2;
    case TextureFormat::RGBAHalf:
      return 8;
    case TextureFormat::RGBAFloat:
      return 16;
    default:
      return IsCompressedFormat(format) ? 0 : 4;
  }
}

std::size_t GpuBytes(TextureFormat format, int width, int height) {
  const auto w = static_cast<std::size_t>(std::max(1, width));
  const auto h = static_cast<std::size_t>(std::max(1, height));
  // Rounds each side up, as a partly covered block is stored whole: 10 x 6 in ASTC_6x6 takes 2 * 1
  // blocks, 32 bytes.
  auto blocks = [&](std::size_t side) { return (w + side - 1) / side * ((h + side - 1) / side); };
  switch (format) {
    case TextureFormat::DXT1:
    case TextureFormat::ETC_RGB4:
    case TextureFormat::ETC2_RGB:
      return blocks(4) * 8;
    case TextureFormat::DXT5:
    case TextureFormat::ETC2_RGBA8:
    case TextureFormat::ASTC_4x4:
      return blocks(4) * 16;
    case TextureFormat::ASTC_6x6:
      return blocks(6) * 16;
    default:
      return w * h * static_cast<std::size_t>(StorageBytesPerPixel(format));
  }
}

// True where each byte is a whole channel, which lets BuildMips average raw bytes. In RGB565 the
// green bits span both bytes, so averaging bytes would lose carries between them.
bool IsBytewiseFormat(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGBA32:
    case TextureFormat::RGB24:
    case TextureFormat::Alpha8:
    case TextureFormat::ARGB32:
    case TextureFormat::BGRA32:
    case TextureFormat::RG16:
    case TextureFormat::R8:
      return true;
    default:
      return false;
  }
}

Color32 DecodeTexel(TextureFormat format, const std::uint8_t* p) {
  if (IsCompressedFormat(format)) return {0, 0, 0, 255};
  switch (format) {
    case TextureFormat::RGB24:
      return {p[0], p[1], p[2], 255};
    case TextureFormat::Alpha8:
      return {255, 255, 255, p[0]};
    case TextureFormat::ARGB4444: {
      const unsigned v = ReadU16(p);
      return {Expand4(v >> 8), Expand4(v >> 4), Expand4(v), Expand4(v >> 12)};
    }
    case TextureFormat::ARGB32:
      return {p[1], p[2], p[3], p[0]};
    case TextureFormat::RGB565: {
      const unsigned v = ReadU16(p);
      // Scales 31 or 63 steps to 0..255, rounding down: 16 gives 4080 / 31 = 131, which
      // EncodeTexel's rounding turns back into 16.
      return {static_cast<std::uint8_t>(((v >> 11) & 31) * 255 / 31),
              static_cast<std::uint8_t>(((v >> 5) & 63) * 255 / 63), static_cast<std::uint8_t>((v & 31) * 255 / 31),
              255};
    }
    case TextureFormat::RGBA4444: {
      const unsigned v = ReadU16(p);
      return {Expand4(v >> 12), Expand4(v >> 8), Expand4(v >> 4), Expand4(v)};
    }
    case TextureFormat::BGRA32:
      return {p[2], p[1], p[0], p[3]};
    case TextureFormat::RGBAHalf:
      return {UnitToByte(HalfToFloat(ReadU16(p))), UnitToByte(HalfToFloat(ReadU16(p + 2))),
              UnitToByte(HalfToFloat(ReadU16(p + 4))), UnitToByte(HalfToFloat(ReadU16(p + 6)))};
    case TextureFormat::RGBAFloat: {
      float f[4];
      // Copied because p need not be aligned for float; the floats are in the host's byte order,
      // unlike the 16-bit values.
      std::memcpy(f, p, sizeof f);
      return {UnitToByte(f[0]), UnitToByte(f[1]), UnitToByte(f[2]), UnitToByte(f[3])};
    }
    case TextureFormat::RG16:
      return {p[0], p[1], 0, 255};
    case TextureFormat::R8:
      return {p[0], 0, 0, 255};
    default:
      return {p[0], p[1], p[2], p[3]};  // RGBA32
  }
}

// Channels the format lacks are lost: Alpha8 keeps only a, and reads back as white with that
// alpha.
void EncodeTexel(TextureFormat format, Color32 c, std::uint8_t* p) {
  if (IsCompressedFormat(format)) return;
  switch (format) {
    case TextureFormat::RGB24:
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      return;
    case TextureFormat::Alpha8:
      p[0] = c.a;
      return;
    case TextureFormat::ARGB4444:
      WriteU16(p, Reduce4(c.a) << 12 | Reduce4(c.r) << 8 | Reduce4(c.g) << 4 | Reduce4(c.b));
      return;
    case TextureFormat::ARGB32:
      p[0] = c.a;
      p[1] = c.r;
      p[2] = c.g;
      p[3] = c.b;
      return;
    case TextureFormat::RGB565:
      // Adding 127 before dividing by 255 rounds to nearest: 128 gives (128 * 31 + 127) / 255 = 16
      // of 31.
      WriteU16(p, ((c.r * 31u + 127) / 255) << 11 | ((c.g * 63u + 127) / 255) << 5 | ((c.b * 31u + 127) / 255));
      return;
    case TextureFormat::RGBA4444:
      WriteU16(p, Reduce4(c.r) << 12 | Reduce4(c.g) << 8 | Reduce4(c.b) << 4 | Reduce4(c.a));
      return;
    case TextureFormat::BGRA32:
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
      p[3] = c.a;
      return;
    case TextureFormat::RGBAHalf: {
      const Color f = c.ToColor();
      WriteU16(p, FloatToHalf(f.r));
      WriteU16(p + 2, FloatToHalf(f.g));
      WriteU16(p + 4, FloatToHalf(f.b));
      WriteU16(p + 6, FloatToHalf(f.a));
      return;
    }
    case TextureFormat::RGBAFloat: {
      const Color color = c.ToColor();
      const float f[4] = {color.r, color.g, color.b, color.a};
      std::memcpy(p, f, sizeof f);
      return;
    }
    case TextureFormat::RG16:
      p[0] = c.r;
      p[1] = c.g;
      return;
    case TextureFormat::R8:
      p[0] = c.r;
      return;
    default:
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
      return;
  }
}

void DecodeTexelsToRgba(TextureFormat format, const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  switch (format) {
    case TextureFormat::RGBA32:
      std::memcpy(out, in, count * 4);
      return;
    case TextureFormat::RGB24:
      // Four bytes at a time (the fourth, the next texel's red, then
      // overwritten by the alpha), all but the last texel.
      for (std::size_t i = 0; i + 1 < count; ++i, in += 3, out += 4) {
        std::memcpy(out, in, 4);
        out[3] = 255;
      }
      // The last texel is copied by single bytes, as a four-byte read would pass the end of the
      // input. With count 0 neither the loop nor this step runs.
      if (count > 0) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
      }
      return;
    case TextureFormat::ARGB32:
      Shuffle4<1, 2, 3, 0>(in, count, out);
      return;
    case TextureFormat::BGRA32:
      Shuffle4<2, 1, 0, 3>(in, count, out);
      return;
    default: {
      const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format));
      for (std::size_t i = 0; i < count; ++i, in += bpp, out += 4) {
        const Color32 c = DecodeTexel(format, in);
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
      }
    }
  }
}

void EncodeRgbaToTexels(TextureFormat format, const std::uint8_t* in, std::size_t count, std::uint8_t* out) {
  switch (format) {
    case TextureFormat::RGBA32:
      std::memcpy(out, in, count * 4);
      return;
    case TextureFormat::RGB24:
      for (std::size_t i = 0; i < count; ++i, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
      return;
    case TextureFormat::ARGB32:
      Shuffle4<3, 0, 1, 2>(in, count, out);
      return;
    case TextureFormat::BGRA32:
      // Swapping bytes 0 and 2 is its own inverse, so decoding uses the same order; ARGB32 needs a
      // different one each way.
      Shuffle4<2, 1, 0, 3>(in, count, out);
      return;
    default: {
      const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format));
      if (bpp == 0) return;
      for (std::size_t i = 0; i < count; ++i, in += 4, out += bpp)
        EncodeTexel(format, {in[0], in[1], in[2], in[3]}, out);
    }
  }
}

}  // namespace engine
