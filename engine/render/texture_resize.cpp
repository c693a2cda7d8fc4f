/*
 * Scales images by turning any source into 8-bit RGBA, filtering that, and encoding the result
 * into the wanted plain format. ResizeTexture runs the whole chain, with DecodeLevelRgba in front
 * and ResizeRgba choosing the filter. Both filters work on one axis at a time: area averages rows
 * and then columns through a float buffer, and bilinear works out its sample positions per axis
 * before visiting texels. Since everything passes through 8 bits a channel, half and float sources
 * lose range and precision even when the destination is a float format.
 */
#include "engine/render/texture_resize.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/block_compression.h"

namespace engine {
namespace {

using Row = std::vector<float>;

// One axis of an area resize: weights of source texels [s0, s1) per destination texel.
void AreaAxis(const float* in, int inCount, int stride, float* out, int outCount, int outStride, int channels) {
  // Source texels per destination texel. Going from 3 to 2 gives 1.5, so the values 30, 60, 90
  // become (30 + 0.5 * 60) / 1.5 = 40 and (0.5 * 60 + 90) / 1.5 = 80.
  const double scale = static_cast<double>(inCount) / outCount;
  for (int o = 0; o < outCount; ++o) {
    const double a = o * scale, b = (o + 1) * scale;
    float acc[4] = {0, 0, 0, 0};
    double total = 0;
    // The bound on inCount matters when rounding puts b just above the last edge, where ceil would
    // step one texel past the input.
    for (int i = static_cast<int>(std::floor(a)); i < static_cast<int>(std::ceil(b)) && i < inCount; ++i) {
      // The length of texel i that lies inside [a, b). When enlarging, a span can fall within a
      // single texel, which is then simply copied.
      const double w = std::min<double>(b, i + 1) - std::max<double>(a, i);
      if (w <= 0) continue;
      total += w;
      for (int c = 0; c < channels; ++c)
        acc[c] += static_cast<float>(w) *
                  in[static_cast<std::size_t>(i) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(c)];
    }
    for (int c = 0; c < channels; ++c)
      out[static_cast<std::size_t>(o) * static_cast<std::size_t>(outStride) + static_cast<std::size_t>(c)] =
          total > 0 ? static_cast<float>(acc[c] / total) : 0.0f;
  }
}

// The intermediate image stays in floats, so values are rounded to bytes once, at the very end. It
// is dw wide but still sh high, which is why the second pass gathers columns of sh entries.
void ResizeArea(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh) {
  // Horizontal pass into floats (sh rows of dw), then vertical.
  std::vector<float> in(static_cast<std::size_t>(sw) * 4),
      tmp(static_cast<std::size_t>(dw) * static_cast<std::size_t>(sh) * 4);
  for (int y = 0; y < sh; ++y) {
    for (int i = 0; i < sw * 4; ++i)
      in[static_cast<std::size_t>(i)] =
          src[static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) * 4 + static_cast<std::size_t>(i)];
    AreaAxis(in.data(), sw, 4, tmp.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) * 4, dw, 4, 4);
  }
  std::vector<float> column(static_cast<std::size_t>(sh) * 4), outColumn(static_cast<std::size_t>(dh) * 4);
  for (int x = 0; x < dw; ++x) {
    for (int y = 0; y < sh; ++y)
      for (int c = 0; c < 4; ++c)
        column[static_cast<std::size_t>(y) * 4 + static_cast<std::size_t>(c)] =
            tmp[(static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x)) * 4 +
                static_cast<std::size_t>(c)];
    AreaAxis(column.data(), sh, 4, outColumn.data(), dh, 4, 4);
    for (int y = 0; y < dh; ++y)
      for (int c = 0; c < 4; ++c)
        dst[(static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x)) * 4 +
            static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(std::lround(
                std::clamp(outColumn[static_cast<std::size_t>(y) * 4 + static_cast<std::size_t>(c)], 0.0f, 255.0f)));
  }
}

// Where each destination texel samples one axis of the source: the two
// neighbours (as byte offsets of `stride`) and the weight of the second.
struct Tap {
  std::size_t first, second;
  float t;
};

// Texel centres sit at half positions, hence the two 0.5 shifts. From 4 to 8 texels, output 1
// samples at 1.5 * 0.5 - 0.5 = 0.25: texels 0 and 1, the second weighing 0.25. Output 0 would land
// at -0.25 and is clamped to 0, so edges repeat the border texel instead of reading outside.
std::vector<Tap> BilinearTaps(int in, int out, std::size_t stride) {
  std::vector<Tap> taps(static_cast<std::size_t>(out));
  const double scale = static_cast<double>(in) / out;
  for (int o = 0; o < out; ++o) {
    const double f = std::clamp((o + 0.5) * scale - 0.5, 0.0, static_cast<double>(in - 1));
    const int i0 = static_cast<int>(f), i1 = std::min(i0 + 1, in - 1);
    taps[static_cast<std::size_t>(o)] = {static_cast<std::size_t>(i0) * stride, static_cast<std::size_t>(i1) * stride,
                                         static_cast<float>(f - i0)};
  }
  return taps;
}

// Halving both sides puts every bilinear sample in the middle of a 2 x 2
// quad: its rounded mean, the same value in integers.
void HalveBilinear(const std::uint8_t* src, int sw, std::uint8_t* dst, int dw, int dh) {
  const std::size_t rowBytes = static_cast<std::size_t>(sw) * 4;
  for (int y = 0; y < dh; ++y) {
    const std::uint8_t* r0 = src + static_cast<std::size_t>(2 * y) * rowBytes;
    const std::uint8_t* r1 = r0 + rowBytes;
    // Each step moves 8 bytes, two source texels. Adding 2 before dividing by 4 rounds to nearest
    // with halves going up, as lround does for positive values: 1, 1, 0, 0 gives 4 / 4 = 1.
    for (int x = 0; x < dw; ++x, r0 += 8, r1 += 8)
      for (int c = 0; c < 4; ++c) *dst++ = static_cast<std::uint8_t>((r0[c] + r0[c + 4] + r1[c] + r1[c + 4] + 2) / 4);
  }
}

void ResizeBilinear(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh) {
  // Both sides must be exactly double; 5 to 2 takes the general path. At stronger reductions that
  // path skips texels: from 8 to 2, output 0 samples at 1.5 and sees only texels 1 and 2.
  if (sw == 2 * dw && sh == 2 * dh) {
    HalveBilinear(src, sw, dst, dw, dh);
    return;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(sw) * 4;
  // The row taps use the row size as stride, so their offsets lead straight to a row's start, and
  // the column offsets are added to that.
  const std::vector<Tap> xs = BilinearTaps(sw, dw, 4), ys = BilinearTaps(sh, dh, rowBytes);
  for (const Tap& ty : ys) {
    const std::uint8_t* r0 = src + ty.first;
    const std::uint8_t* r1 = src + ty.second;
    for (const Tap& tx : xs) {
      for (std::size_t c = 0; c < 4; ++c) {
        const float a = r0[tx.first + c], b = r0[tx.second + c], p = r1[tx.first + c], q = r1[tx.second + c];
        const float top = a + (b - a) * tx.t;
        const float bottom = p + (q - p) * tx.t;
        *dst++ = static_cast<std::uint8_t>(std::lround(top + (bottom - top) * ty.t));
      }
    }
  }
}

}  // namespace

void ResizeRgba(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh, ResizeFilter filter) {
  // With an empty side there is nothing to sample or fill, so dst is left untouched.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  if (filter == ResizeFilter::Area)
    ResizeArea(src, sw, sh, dst, dw, dh);
  else
    ResizeBilinear(src, sw, sh, dst, dw, dh);
}

std::vector<std::uint8_t> DecodeLevelRgba(const Texture2D& src, int level) {
  const int w = src.LevelWidth(level), h = src.LevelHeight(level);
  const std::size_t texels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::vector<std::uint8_t> out(texels * 4);
  const auto data = src.GpuLevelData(level);
  // The buffer is already zeroed at full size, so a level without data reads as transparent black
  // and callers can still index every texel.
  if (data.empty()) return out;
  if (HasBlockCodec(src.format()))
    DecodeBlocks(src.format(), data, w, h, out.data());
  else if (!IsCompressedFormat(src.format()))
    DecodeTexelsToRgba(src.format(), data.data(), texels, out.data());
  return out;
}

std::shared_ptr<Texture2D> ResizeTexture(const Texture2D& src, int w, int h, ResizeFilter filter,
                                         TextureFormat format) {
  // Only the destination must be plain; a block-format source is decoded below.
  if (src.destroyed() || w <= 0 || h <= 0 || IsCompressedFormat(format)) {
    Log::Error(std::string("[ResizeTexture] needs a live source, a positive size and a plain format; got ") +
               std::to_string(w) + "x" + std::to_string(h) + " " + ToString(format) + ".");
    return nullptr;
  }
  // Only level 0 is read, and the new texture takes over the filter and wrap modes but no other
  // setting.
  const auto rgba = DecodeLevelRgba(src);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  ResizeRgba(rgba.data(), src.width(), src.height(), out.data(), w, h, filter);
  auto tex = std::make_shared<Texture2D>(w, h, format);
  EncodeRgbaToTexels(format, out.data(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                     tex->MutablePixelData(0).data());
  tex->filterMode = src.filterMode;
  tex->wrapMode = src.wrapMode;
  return tex;
}

}  // namespace engine
