#include "engine/render/texture_resize.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"

namespace engine {
namespace {

using Row = std::vector<float>;

// One axis of an area resize: weights of source texels [s0, s1) per destination texel.
void AreaAxis(const float* in, int inCount, int stride, float* out, int outCount, int outStride, int channels) {
  const double scale = static_cast<double>(inCount) / outCount;
  for (int o = 0; o < outCount; ++o) {
    const double a = o * scale, b = (o + 1) * scale;
    float acc[4] = {0, 0, 0, 0};
    double total = 0;
    for (int i = static_cast<int>(std::floor(a)); i < static_cast<int>(std::ceil(b)) && i < inCount; ++i) {
      const double w = std::min<double>(b, i + 1) - std::max<double>(a, i);
      if (w <= 0) continue;
      total += w;
      for (int c = 0; c < channels; ++c) acc[c] += static_cast<float>(w) * in[static_cast<std::size_t>(i) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(c)];
    }
    for (int c = 0; c < channels; ++c)
      out[static_cast<std::size_t>(o) * static_cast<std::size_t>(outStride) + static_cast<std::size_t>(c)] = total > 0 ? static_cast<float>(acc[c] / total) : 0.0f;
  }
}

void ResizeArea(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh) {
  // Horizontal pass into floats (sh rows of dw), then vertical.
  std::vector<float> in(static_cast<std::size_t>(sw) * 4), tmp(static_cast<std::size_t>(dw) * static_cast<std::size_t>(sh) * 4);
  for (int y = 0; y < sh; ++y) {
    for (int i = 0; i < sw * 4; ++i) in[static_cast<std::size_t>(i)] = src[static_cast<std::size_t>(y) * static_cast<std::size_t>(sw) * 4 + static_cast<std::size_t>(i)];
    AreaAxis(in.data(), sw, 4, tmp.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) * 4, dw, 4, 4);
  }
  std::vector<float> column(static_cast<std::size_t>(sh) * 4), outColumn(static_cast<std::size_t>(dh) * 4);
  for (int x = 0; x < dw; ++x) {
    for (int y = 0; y < sh; ++y)
      for (int c = 0; c < 4; ++c)
        column[static_cast<std::size_t>(y) * 4 + static_cast<std::size_t>(c)] = tmp[(static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(c)];
    AreaAxis(column.data(), sh, 4, outColumn.data(), dh, 4, 4);
    for (int y = 0; y < dh; ++y)
      for (int c = 0; c < 4; ++c)
        dst[(static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(std::lround(std::clamp(outColumn[static_cast<std::size_t>(y) * 4 + static_cast<std::size_t>(c)], 0.0f, 255.0f)));
  }
}

void ResizeBilinear(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh) {
  const double sx = static_cast<double>(sw) / dw, sy = static_cast<double>(sh) / dh;
  for (int y = 0; y < dh; ++y) {
    const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, static_cast<double>(sh - 1));
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, sh - 1);
    const float ty = static_cast<float>(fy - y0);
    for (int x = 0; x < dw; ++x) {
      const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, static_cast<double>(sw - 1));
      const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, sw - 1);
      const float tx = static_cast<float>(fx - x0);
      auto at = [&](int px, int py, int c) {
        return static_cast<float>(src[(static_cast<std::size_t>(py) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(px)) * 4 + static_cast<std::size_t>(c)]);
      };
      for (int c = 0; c < 4; ++c) {
        const float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * tx;
        const float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * tx;
        dst[(static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x)) * 4 + static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(std::lround(top + (bottom - top) * ty));
      }
    }
  }
}

}  // namespace

void ResizeRgba(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh, ResizeFilter filter) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  if (filter == ResizeFilter::Area) ResizeArea(src, sw, sh, dst, dw, dh);
  else ResizeBilinear(src, sw, sh, dst, dw, dh);
}

std::vector<std::uint8_t> DecodeLevelRgba(const Texture2D& src, int level) {
  const int w = src.LevelWidth(level), h = src.LevelHeight(level);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color32 c = src.GpuTexel(x, y, level);
      std::uint8_t* p = out.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  return out;
}

std::shared_ptr<Texture2D> ResizeTexture(const Texture2D& src, int w, int h, ResizeFilter filter, TextureFormat format) {
  if (src.destroyed() || w <= 0 || h <= 0) {
    Log::Error("[ResizeTexture] needs a live source and a positive size; got " + std::to_string(w) + "x" + std::to_string(h) + ".");
    return nullptr;
  }
  const auto rgba = DecodeLevelRgba(src);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  ResizeRgba(rgba.data(), src.width(), src.height(), out.data(), w, h, filter);
  auto tex = std::make_shared<Texture2D>(w, h, format);
  auto data = tex->MutablePixelData(0);
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format));
  for (std::size_t i = 0, o = 0; o + bpp <= data.size(); i += 4, o += bpp)
    EncodeTexel(format, {out[i], out[i + 1], out[i + 2], out[i + 3]}, data.data() + o);
  tex->filterMode = src.filterMode;
  tex->wrapMode = src.wrapMode;
  return tex;
}

}  // namespace engine
