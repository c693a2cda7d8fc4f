/*
 * Stores each mip level as one byte vector in the texture's format and guards the ways in. CPU
 * reads pass CheckCpuAccess and texel writes CheckTexelWrite, while GpuTexel and GpuLevelData ask
 * only that the texture is not destroyed and the level exists. SetPixel32 and AdoptPixelData
 * change one level, so smaller ones stay stale until Apply rebuilds them from level 0. Compress
 * replaces the bytes of every level and then format_, after which texel writes are refused.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/render/block_compression.h"
#include "engine/render/texture_settings.h"

namespace engine {

Color32 Color32::From(Color c) {
  auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Halves the longer side, rounding down, until it is 1: 10 x 3 goes 10, 5, 2, 1 and gives 4
// levels.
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
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      format_(format),
      mipCount_(std::clamp(mipCount, 1, FullMipCount(width_, height_))) {
  levels_.resize(static_cast<std::size_t>(mipCount_));
  for (int l = 0; l < mipCount_; ++l)
    levels_[static_cast<std::size_t>(l)].assign(GpuBytes(format_, LevelWidth(l), LevelHeight(l)), 0);
  // Opaque black, as a fresh RGBA texture has always been. Zero BC1 blocks
  // already read so; a BC3 block needs its first alpha end point at 255.
  const std::size_t alphaAt = format_ == TextureFormat::RGBA32 ? 3 : 0;
  const std::size_t alphaStride = format_ == TextureFormat::RGBA32 ? 4 : format_ == TextureFormat::DXT5 ? 16 : 0;
  if (alphaStride > 0)
    for (auto& level : levels_)
      for (std::size_t i = alphaAt; i < level.size(); i += alphaStride) level[i] = 255;
  memory_.Set(static_cast<std::int64_t>(StoredBytes()));
}

// A side stops at 1 while the longer one goes on halving: level 2 of 8 x 2 is 2 x 1. A negative
// level counts as 0.
int Texture2D::LevelWidth(int level) const { return std::max(1, width_ >> std::max(0, level)); }
int Texture2D::LevelHeight(int level) const { return std::max(1, height_ >> std::max(0, level)); }

bool Texture2D::CheckCpuAccess(const char* what) const {
  if (readable && !destroyed_) return true;
  Log::Error(std::string("[Texture2D] ") + what + " on '" + name_ +
             "', which is not readable: its CPU copy was released by Apply(..., true) or Destroy().");
  return false;
}

bool Texture2D::CheckTexelWrite(const char* what) const {
  if (!CheckCpuAccess(what)) return false;
  if (!IsCompressedFormat(format_)) return true;
  Log::Error(std::string("[Texture2D] ") + what + " on '" + name_ + "', which holds " + ToString(format_) +
             " blocks: only Compress writes them.");
  return false;
}

// Row-major offset with no range check, so callers clamp or reject x, y and level first. In an
// RGBA32 level 4 wide, texel (2, 1) starts at (1 * 4 + 2) * 4 = 24.
std::size_t Texture2D::TexelOffset(int x, int y, int level) const {
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format_));
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(LevelWidth(level)) + static_cast<std::size_t>(x)) *
         bpp;
}

Color32 Texture2D::GpuTexel(int x, int y, int level) const {
  if (destroyed_ || level < 0 || level >= mipCount_) return {};
  // Coordinates outside the level take the nearest edge texel, whatever wrapMode says; a missing
  // level has already returned opaque black.
  x = std::clamp(x, 0, LevelWidth(level) - 1);
  y = std::clamp(y, 0, LevelHeight(level) - 1);
  const auto& data = levels_[static_cast<std::size_t>(level)];
  // A compressed format without a codec goes on to DecodeTexel, which answers opaque black without
  // touching the bytes.
  if (HasBlockCodec(format_)) return DecodeBlockTexel(format_, data, LevelWidth(level), x, y);
  return DecodeTexel(format_, data.data() + TexelOffset(x, y, level));
}

Color32 Texture2D::GetPixel32(int x, int y, int level) const {
  if (!CheckCpuAccess("GetPixel")) return {};
  return GpuTexel(x, y, level);
}

void Texture2D::SetPixel32(int x, int y, Color32 c, int level) {
  if (!CheckTexelWrite("SetPixel") || level < 0 || level >= mipCount_) return;
  // Unlike reads, which clamp, a write outside the level is dropped without a log.
  if (x < 0 || y < 0 || x >= LevelWidth(level) || y >= LevelHeight(level)) return;
  EncodeTexel(format_, c, levels_[static_cast<std::size_t>(level)].data() + TexelOffset(x, y, level));
}

void Texture2D::Fill(Color c) {
  if (!CheckTexelWrite("Fill")) return;
  const Color32 v = Color32::From(c);
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format_));
  // Sixteen bytes fit the largest plain texel, RGBAFloat. The colour is encoded once and copied
  // into every level, so the mips match without a rebuild.
  std::uint8_t texel[16];
  EncodeTexel(format_, v, texel);
  for (auto& level : levels_)
    for (std::size_t i = 0; i + bpp <= level.size(); i += bpp) std::copy(texel, texel + bpp, level.data() + i);
}

std::span<const std::uint8_t> Texture2D::GetPixelData(int level) const {
  if (!CheckCpuAccess("GetPixelData") || level < 0 || level >= mipCount_) return {};
  return levels_[static_cast<std::size_t>(level)];
}

// Checks readability alone, so a block format's bytes are reachable here too. The span points into
// the level's storage: do not keep it across Compress, Destroy or AdoptPixelData.
std::span<std::uint8_t> Texture2D::MutablePixelData(int level) {
  if (!CheckCpuAccess("MutablePixelData") || level < 0 || level >= mipCount_) return {};
  return levels_[static_cast<std::size_t>(level)];
}

bool Texture2D::AdoptPixelData(std::vector<std::uint8_t>&& texels) {
  if (!CheckTexelWrite("AdoptPixelData")) return false;
  // The vector is moved from only after the checks pass, so a refused caller still has its texels.
  // Equal size also means memory_ needs no update.
  if (texels.size() != levels_[0].size()) {
    Log::Error("[Texture2D] AdoptPixelData on '" + name_ + "': " + std::to_string(texels.size()) +
               " bytes for a level of " + std::to_string(levels_[0].size()) + ".");
    return false;
  }
  levels_[0] = std::move(texels);
  return true;
}

std::span<const std::uint8_t> Texture2D::GpuLevelData(int level) const {
  if (destroyed_ || level < 0 || level >= mipCount_) return {};
  return levels_[static_cast<std::size_t>(level)];
}

namespace {

// One mip level from the one above in a format whose bytes are independent
// channels: each byte the rounded mean of its 2 x 2 quad (edges repeat on odd
// sides). The texel size is a template argument for the common formats so
// the inner loop is unrolled.
template <std::size_t Bpp>
void AverageBytewise(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh,
                     std::size_t anyBpp = 0) {
  const std::size_t bpp = Bpp ? Bpp : anyBpp;
  const std::size_t srcRow = static_cast<std::size_t>(sw) * bpp;
  // On exact halving the loop below steps two source texels at a time without clamping; widths
  // such as 1 or 5 take the slower path.
  const bool even = sw == 2 * dw;
  for (int y = 0; y < dh; ++y) {
    const std::uint8_t* r0 = src + static_cast<std::size_t>(std::min(2 * y, sh - 1)) * srcRow;
    const std::uint8_t* r1 = src + static_cast<std::size_t>(std::min(2 * y + 1, sh - 1)) * srcRow;
    if (even) {
      for (int x = 0; x < dw; ++x, dst += bpp, r0 += 2 * bpp, r1 += 2 * bpp)
        for (std::size_t c = 0; c < bpp; ++c)
          dst[c] = static_cast<std::uint8_t>((r0[c] + r0[bpp + c] + r1[c] + r1[bpp + c] + 2) / 4);
      continue;
    }
    for (int x = 0; x < dw; ++x, dst += bpp) {
      // For 5 columns to 2 this reads pairs 0-1 and 2-3, leaving column 4 out; the clamp acts when
      // the source is 1 wide, using column 0 twice.
      const std::size_t a = static_cast<std::size_t>(std::min(2 * x, sw - 1)) * bpp;
      const std::size_t b = static_cast<std::size_t>(std::min(2 * x + 1, sw - 1)) * bpp;
      for (std::size_t c = 0; c < bpp; ++c)
        dst[c] = static_cast<std::uint8_t>((r0[a + c] + r0[b + c] + r1[a + c] + r1[b + c] + 2) / 4);
    }
  }
}

}  // namespace

void Texture2D::BuildMips() {
  if (IsCompressedFormat(format_)) return;
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format_));
  const bool bytewise = IsBytewiseFormat(format_);
  for (int l = 1; l < mipCount_; ++l) {
    const std::uint8_t* src = levels_[static_cast<std::size_t>(l - 1)].data();
    std::uint8_t* dst = levels_[static_cast<std::size_t>(l)].data();
    const int sw = LevelWidth(l - 1), sh = LevelHeight(l - 1);
    const int dw = LevelWidth(l), dh = LevelHeight(l);
    // Packed and float formats go to AverageDecoded, since the mean of their separate bytes is not
    // the mean of their channels.
    if (bytewise && bpp == 3)
      AverageBytewise<3>(src, sw, sh, dst, dw, dh);
    else if (bytewise && bpp == 4)
      AverageBytewise<4>(src, sw, sh, dst, dw, dh);
    else if (bytewise)
      AverageBytewise<0>(src, sw, sh, dst, dw, dh, bpp);
    else
      AverageDecoded(src, sw, sh, dst, dw, dh);
  }
}

// Averages through Color32, so half and float texels are clamped to 0..1 and rounded to 8 bits per
// channel in the smaller levels.
void Texture2D::AverageDecoded(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh) const {
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(format_));
  const std::size_t srcRow = static_cast<std::size_t>(sw) * bpp;
  for (int y = 0; y < dh; ++y) {
    const std::uint8_t* r0 = src + static_cast<std::size_t>(std::min(2 * y, sh - 1)) * srcRow;
    const std::uint8_t* r1 = src + static_cast<std::size_t>(std::min(2 * y + 1, sh - 1)) * srcRow;
    for (int x = 0; x < dw; ++x, dst += bpp) {
      const std::size_t a = static_cast<std::size_t>(std::min(2 * x, sw - 1)) * bpp;
      const std::size_t b = static_cast<std::size_t>(std::min(2 * x + 1, sw - 1)) * bpp;
      const Color32 q[4] = {DecodeTexel(format_, r0 + a), DecodeTexel(format_, r0 + b), DecodeTexel(format_, r1 + a),
                            DecodeTexel(format_, r1 + b)};
      // The + 2 rounds to nearest: 0, 0, 1, 1 sum to 2 and give (2 + 2) / 4 = 1, where plain
      // division would give 0.
      auto avg = [&](auto field) {
        return static_cast<std::uint8_t>((q[0].*field + q[1].*field + q[2].*field + q[3].*field + 2) / 4);
      };
      EncodeTexel(format_, {avg(&Color32::r), avg(&Color32::g), avg(&Color32::b), avg(&Color32::a)}, dst);
    }
  }
}

bool Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
  if (!CheckCpuAccess("Apply")) return false;
  if (updateMipmaps && mipCount_ > 1) BuildMips();
  // Counts even when no mips are rebuilt, since uploaded() and with it gpuMemoryBytes depend on
  // it.
  ++applyCount_;
  if (makeNoLongerReadable) readable = false;
  return true;
}

TextureResult Texture2D::Compress(bool highQuality) {
  if (destroyed_) return TextureResult::Fail("Compress on a destroyed texture");
  // Tested before readability, so an already compressed texture succeeds even after its CPU copy
  // was given up.
  if (IsCompressedFormat(format_)) return {};
  if (!readable) return TextureResult::Fail("Compress needs a readable texture ('" + name_ + "' is not)");
  const auto target = TextureSettings::compressedFormat(HasAlpha(format_));
  if (!target) return TextureResult::Fail("this device has no GPU texture compression format");
  if (!HasBlockCodec(*target))
    return TextureResult::Fail(std::string("this device compresses to ") + ToString(*target) +
                               ", for which there is no encoder here");
  // The last check before anything changes, so a refused Compress leaves the texture as it was.
  // Only the top level is tested; smaller mips may be 2 x 2 or 1 x 1.
  if (width_ % 4 != 0 || height_ % 4 != 0)
    return TextureResult::Fail("block compression needs sides that are multiples of 4, not " + std::to_string(width_) +
                               "x" + std::to_string(height_));
  for (int l = 0; l < mipCount_; ++l) {
    auto& level = levels_[static_cast<std::size_t>(l)];
    level = EncodeBlocks(*target, format_, level, LevelWidth(l), LevelHeight(l), highQuality);
  }
  // Switched only after the loop, because EncodeBlocks needs the old format to read each level.
  // The stored size is then counted again for memory_.
  format_ = *target;
  memory_.Set(static_cast<std::int64_t>(StoredBytes()));
  ++applyCount_;  // compression uploads the result
  return {};
}

void Texture2D::Destroy() {
  destroyed_ = true;
  readable = false;
  // Swapping with an empty vector frees the storage, which clear() would keep. levels_ itself
  // keeps its entries, so rawData() still finds an empty level 0.
  for (auto& level : levels_) std::vector<std::uint8_t>().swap(level);
  memory_.Set(0);
}

std::size_t Texture2D::StoredBytes() const {
  std::size_t total = 0;
  for (const auto& level : levels_) total += level.size();
  return total;
}

std::size_t Texture2D::cpuMemoryBytes() const { return readable && !destroyed_ ? StoredBytes() : 0; }
std::size_t Texture2D::gpuMemoryBytes() const { return uploaded() && !destroyed_ ? StoredBytes() : 0; }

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

std::shared_ptr<Sprite> Sprite::Whole(const std::shared_ptr<Texture2D>& texture, SpriteBorder border) {
  // Needs a non-null texture. Size and name are taken now, so a later SetName on the texture does
  // not reach the sprite.
  const Rect whole{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  auto sprite = Create(texture, whole, {0.5f, 0.5f}, 100.0f, border);
  sprite->name = texture->name();
  return sprite;
}

}  // namespace engine
