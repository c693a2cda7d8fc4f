#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/texture_settings.h"

namespace engine {

Color32 Color32::From(Color c) {
  auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

int Texture2D::FullMipCount(int width, int height) {
  int side = std::max(1, std::max(width, height));
  int count = 1;
  while (side > 1) {
    side >>= 1;
    ++count;
  }
  return count;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, int mipCount)
    : width_(std::max(1, width)), height_(std::max(1, height)), format_(format),
      mipCount_(std::clamp(mipCount, 1, FullMipCount(width_, height_))) {
  levels_.resize(static_cast<std::size_t>(mipCount_));
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format_));
  for (int l = 0; l < mipCount_; ++l)
    levels_[static_cast<std::size_t>(l)].assign(static_cast<std::size_t>(LevelWidth(l)) * static_cast<std::size_t>(LevelHeight(l)) * bpp, 0);
  if (format_ == TextureFormat::RGBA32 || IsCompressedFormat(format_)) {
    // Opaque black, as a fresh RGBA texture has always been.
    for (auto& level : levels_)
      for (std::size_t i = 3; i < level.size(); i += 4) level[i] = 255;
  }
}

int Texture2D::LevelWidth(int level) const { return std::max(1, width_ >> std::max(0, level)); }
int Texture2D::LevelHeight(int level) const { return std::max(1, height_ >> std::max(0, level)); }

bool Texture2D::CheckCpuAccess(const char* what) const {
  if (readable && !destroyed_) return true;
  Log::Error(std::string("[Texture2D] ") + what + " on '" + name_ +
             "', which is not readable: its CPU copy was released by Apply(..., true) or Destroy().");
  return false;
}

Color32 Texture2D::GpuTexel(int x, int y, int level) const {
  if (destroyed_ || level < 0 || level >= mipCount_) return {};
  const int w = LevelWidth(level), h = LevelHeight(level);
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format_));
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * bpp;
  return DecodeTexel(format_, levels_[static_cast<std::size_t>(level)].data() + i);
}

Color32 Texture2D::GetPixel32(int x, int y, int level) const {
  if (!CheckCpuAccess("GetPixel")) return {};
  return GpuTexel(x, y, level);
}

void Texture2D::SetPixel32(int x, int y, Color32 c, int level) {
  if (!CheckCpuAccess("SetPixel") || level < 0 || level >= mipCount_) return;
  const int w = LevelWidth(level), h = LevelHeight(level);
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format_));
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * bpp;
  EncodeTexel(format_, c, levels_[static_cast<std::size_t>(level)].data() + i);
}

void Texture2D::Fill(Color c) {
  if (!CheckCpuAccess("Fill")) return;
  const Color32 v = Color32::From(c);
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format_));
  std::uint8_t texel[16];
  EncodeTexel(format_, v, texel);
  for (auto& level : levels_)
    for (std::size_t i = 0; i + bpp <= level.size(); i += bpp) std::copy(texel, texel + bpp, level.data() + i);
}

std::span<const std::uint8_t> Texture2D::GetPixelData(int level) const {
  if (!CheckCpuAccess("GetPixelData") || level < 0 || level >= mipCount_) return {};
  return levels_[static_cast<std::size_t>(level)];
}

std::span<std::uint8_t> Texture2D::MutablePixelData(int level) {
  if (!CheckCpuAccess("MutablePixelData") || level < 0 || level >= mipCount_) return {};
  return levels_[static_cast<std::size_t>(level)];
}

void Texture2D::BuildMips() {
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format_));
  for (int l = 1; l < mipCount_; ++l) {
    const auto& src = levels_[static_cast<std::size_t>(l - 1)];
    auto& dst = levels_[static_cast<std::size_t>(l)];
    const int sw = LevelWidth(l - 1), sh = LevelHeight(l - 1);
    const int dw = LevelWidth(l), dh = LevelHeight(l);
    for (int y = 0; y < dh; ++y) {
      const int y0 = std::min(2 * y, sh - 1), y1 = std::min(2 * y + 1, sh - 1);
      for (int x = 0; x < dw; ++x) {
        const int x0 = std::min(2 * x, sw - 1), x1 = std::min(2 * x + 1, sw - 1);
        const std::uint8_t* p[4] = {
            src.data() + (static_cast<std::size_t>(y0) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x0)) * bpp,
            src.data() + (static_cast<std::size_t>(y0) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x1)) * bpp,
            src.data() + (static_cast<std::size_t>(y1) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x0)) * bpp,
            src.data() + (static_cast<std::size_t>(y1) * static_cast<std::size_t>(sw) + static_cast<std::size_t>(x1)) * bpp};
        std::uint8_t* out = dst.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(dw) + static_cast<std::size_t>(x)) * bpp;
        if (IsBytewiseFormat(format_)) {
          for (std::size_t b = 0; b < bpp; ++b)
            out[b] = static_cast<std::uint8_t>((p[0][b] + p[1][b] + p[2][b] + p[3][b] + 2) / 4);
        } else {
          Color32 c[4];
          for (int k = 0; k < 4; ++k) c[k] = DecodeTexel(format_, p[k]);
          auto avg = [&](auto field) {
            return static_cast<std::uint8_t>((c[0].*field + c[1].*field + c[2].*field + c[3].*field + 2) / 4);
          };
          EncodeTexel(format_, {avg(&Color32::r), avg(&Color32::g), avg(&Color32::b), avg(&Color32::a)}, out);
        }
      }
    }
  }
}

bool Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
  if (!CheckCpuAccess("Apply")) return false;
  if (updateMipmaps && mipCount_ > 1) BuildMips();
  ++applyCount_;
  if (makeNoLongerReadable) readable = false;
  return true;
}

TextureResult Texture2D::Compress(bool /*highQuality*/) {
  if (destroyed_) return TextureResult::Fail("Compress on a destroyed texture");
  if (IsCompressedFormat(format_)) return {};
  if (!readable) return TextureResult::Fail("Compress needs a readable texture ('" + name_ + "' is not)");
  const auto target = TextureSettings::compressedFormat(HasAlpha(format_));
  if (!target) return TextureResult::Fail("this device has no GPU texture compression format");
  if (width_ % 4 != 0 || height_ % 4 != 0)
    return TextureResult::Fail("block compression needs sides that are multiples of 4, not " + std::to_string(width_) +
                               "x" + std::to_string(height_));
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format_));
  for (auto& level : levels_) {
    std::vector<std::uint8_t> rgba(level.size() / bpp * 4);
    for (std::size_t i = 0, o = 0; i < level.size(); i += bpp, o += 4) {
      const Color32 c = DecodeTexel(format_, level.data() + i);
      rgba[o] = c.r;
      rgba[o + 1] = c.g;
      rgba[o + 2] = c.b;
      rgba[o + 3] = c.a;
    }
    level = std::move(rgba);
  }
  format_ = *target;
  ++applyCount_;  // compression uploads the result
  return {};
}

void Texture2D::Destroy() {
  destroyed_ = true;
  readable = false;
  for (auto& level : levels_) std::vector<std::uint8_t>().swap(level);
}

std::size_t Texture2D::cpuMemoryBytes() const {
  if (!readable || destroyed_) return 0;
  std::size_t total = 0;
  for (const auto& level : levels_) total += level.size();
  return total;
}

std::size_t Texture2D::gpuMemoryBytes() const {
  if (!uploaded() || destroyed_) return 0;
  std::size_t total = 0;
  for (int l = 0; l < mipCount_; ++l) total += GpuBytes(format_, LevelWidth(l), LevelHeight(l));
  return total;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, SpriteBorder border) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  s->pixelsPerUnit = pixelsPerUnit;
  s->border = border;
  return s;
}

}  // namespace engine
