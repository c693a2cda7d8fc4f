#pragma once
// Temporary render targets and the two GPU operations tile code needs:
// drawing a texture scaled into a target, and reading a target back into a
// texture. Headless, a target is an RGBA 8-bit image in memory.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

class RenderTexture {
 public:
  RenderTexture(int width, int height, bool sRGB);

  int width() const { return width_; }
  int height() const { return height_; }
  bool sRGB() const { return sRGB_; }
  FilterMode filterMode = FilterMode::Bilinear;
  // RGBA texels, rows bottom-up.
  std::vector<std::uint8_t>& pixels() { return pixels_; }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  // A target of that size from the pool (a fresh one when none is free); the
  // caller hands it back with ReleaseTemporary. nullptr (and logged) for a
  // size outside 1..maxSize().
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, bool sRGB = true);
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& target);
  // Targets handed out and not yet released.
  static int temporariesInUse();
  static constexpr int maxSize() { return 8192; }

  // The target that draws and reads go to; nullptr is the screen.
  static std::shared_ptr<RenderTexture> active();
  static void SetActive(std::shared_ptr<RenderTexture> target);

 private:
  int width_, height_;
  bool sRGB_;
  std::vector<std::uint8_t> pixels_;
};

// Draws `src` (level 0) scaled over the whole of `dst`, bilinear.
TextureResult Blit(const Texture2D& src, RenderTexture& dst);

// Copies the rectangle (x, y, w, h) of the active target into level 0 of
// `dst` at (dstX, dstY). Fails without an active target, for a rectangle
// outside it or outside `dst`, and for a texture that is not readable.
TextureResult ReadPixels(Texture2D& dst, int x, int y, int w, int h, int dstX, int dstY);

}  // namespace engine
