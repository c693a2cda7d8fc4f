/*
 * Recycles RGBA images as temporary render targets and moves texels between them and textures. One
 * process-wide pool holds the free targets, the count handed out and the active target. Blit
 * writes into the target it is given, while ReadPixels reads whichever target is active, so a
 * caller must make its target active before reading it back. Releasing a target leaves the active
 * one as it is.
 */
#include "engine/render/texture_render_target.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/process_resets.h"
#include "engine/render/texture_resize.h"

namespace engine {
namespace {

struct Pool {
  std::vector<std::shared_ptr<RenderTexture>> free;
  int inUse = 0;
  std::shared_ptr<RenderTexture> active;
};

Pool& P() {
  static Pool p;
  return p;
}

// The active target is a run's; the pool's free targets are only memory.
[[maybe_unused]] const bool kReset = ProcessResets::Add("RenderTexture.active", [] { P().active.reset(); });

}  // namespace

// Sides below 1 become 1, so there is at least one texel, and all start as transparent black. The
// buffer is sized from the clamped members, which the class declares before it.
RenderTexture::RenderTexture(int width, int height, bool sRGB)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      sRGB_(sRGB),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0) {}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, bool sRGB) {
  // Checked before the count goes up, so a refused request needs no release.
  if (width < 1 || height < 1 || width > maxSize() || height > maxSize()) {
    Log::Error("[RenderTexture] GetTemporary: " + std::to_string(width) + "x" + std::to_string(height) +
               " is outside 1.." + std::to_string(maxSize()) + ".");
    return nullptr;
  }
  auto& pool = P();
  ++pool.inUse;
  for (auto it = pool.free.begin(); it != pool.free.end(); ++it) {
    // Only an exact match of size and sRGB is reused. It still holds the texels of its last use,
    // whereas a fresh target is zeroed.
    if ((*it)->width() == width && (*it)->height() == height && (*it)->sRGB() == sRGB) {
      auto rt = *it;
      pool.free.erase(it);
      return rt;
    }
  }
  return std::make_shared<RenderTexture>(width, height, sRGB);
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& target) {
  if (!target) return;
  auto& pool = P();
  pool.inUse = std::max(0, pool.inUse - 1);
  // At most four free targets are kept; a further one is freed once its last holder lets go.
  if (pool.free.size() < 4) pool.free.push_back(target);
}

int RenderTexture::temporariesInUse() { return P().inUse; }
std::shared_ptr<RenderTexture> RenderTexture::active() { return P().active; }
void RenderTexture::SetActive(std::shared_ptr<RenderTexture> target) { P().active = std::move(target); }

TextureResult Blit(const Texture2D& src, RenderTexture& dst) {
  if (src.destroyed()) return TextureResult::Fail("Blit from a destroyed texture");
  auto resize = [&](const std::uint8_t* rgba) {
    ResizeRgba(rgba, src.width(), src.height(), dst.pixels().data(), dst.width(), dst.height(), ResizeFilter::Bilinear);
  };
  if (src.format() == TextureFormat::RGBA32)
    resize(src.GpuLevelData(0).data());  // already RGBA: no copy
  else
    resize(DecodeLevelRgba(src).data());
  return {};
}

TextureResult ReadPixels(Texture2D& dst, int x, int y, int w, int h, int dstX, int dstY) {
  const auto src = RenderTexture::active();
  if (!src) return TextureResult::Fail("ReadPixels needs an active render target");
  if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > src->width() || y + h > src->height())
    return TextureResult::Fail("ReadPixels rectangle lies outside the active render target");
  if (dstX < 0 || dstY < 0 || dstX + w > dst.width() || dstY + h > dst.height())
    return TextureResult::Fail("ReadPixels rectangle does not fit the destination texture");
  // Block formats have no bytes per texel, so the offsets below could not address them.
  if (IsCompressedFormat(dst.format()))
    return TextureResult::Fail(std::string("ReadPixels cannot write texels into a ") + ToString(dst.format()) +
                               " texture");
  auto data = dst.MutablePixelData(0);
  if (data.empty()) return TextureResult::Fail("ReadPixels needs a readable destination texture");
  const auto bpp = static_cast<std::size_t>(StorageBytesPerPixel(dst.format()));
  const auto& px = src->pixels();
  // Rows are copied singly because the two images may differ in width. With a target 8 wide, x = 2
  // and y = 1, the first row starts at byte (1 * 8 + 2) * 4 = 40.
  for (int row = 0; row < h; ++row) {
    const std::size_t s =
        (static_cast<std::size_t>(y + row) * static_cast<std::size_t>(src->width()) + static_cast<std::size_t>(x)) * 4;
    const std::size_t d = (static_cast<std::size_t>(dstY + row) * static_cast<std::size_t>(dst.width()) +
                           static_cast<std::size_t>(dstX)) *
                          bpp;
    EncodeRgbaToTexels(dst.format(), px.data() + s, static_cast<std::size_t>(w), data.data() + d);
  }
  return {};
}

}  // namespace engine
