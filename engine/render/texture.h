#pragma once
// CPU-side textures. Pixels are RGBA, 8 bits a channel, rows bottom-up
// (row 0 is the bottom), as the GPU would sample them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace engine {

enum class TextureFormat { RGBA32, RGB24, Alpha8 };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color32&) const = default;
  static Color32 From(Color c);
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

class Texture2D {
 public:
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, int mipCount = 1);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int mipCount() const { return mipCount_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  bool readable = true;

  Color32 GetPixel32(int x, int y) const;
  void SetPixel32(int x, int y, Color32 c);
  Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
  void SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::From(c)); }
  void Fill(Color c);
  // Raw RGBA bytes of the top mip level, rows bottom-up.
  const std::vector<std::uint8_t>& rawData() const { return pixels_; }
  std::vector<std::uint8_t>& mutableRawData() { return pixels_; }
  // Uploads pending pixel changes (headless: counts the uploads).
  void Apply() { ++applyCount_; }
  int applyCount() const { return applyCount_; }

 private:
  int width_, height_;
  TextureFormat format_;
  int mipCount_;
  std::string name_;
  std::vector<std::uint8_t> pixels_;
  int applyCount_ = 0;
};

struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;  // nine-slice border, pixels
};

struct Sprite {
  std::shared_ptr<Texture2D> texture;
  Rect rect;                   // pixels inside the texture
  Vector2 pivot{0.5f, 0.5f};   // normalised inside rect
  float pixelsPerUnit = 100.0f;
  SpriteBorder border;
  std::string name;

  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                        float pixelsPerUnit = 100.0f, SpriteBorder border = {});
};

}  // namespace engine
