#pragma once
// CPU-side textures. Rows are bottom-up (row 0 is the bottom), as the GPU
// would sample them. Each mip level holds its texels in the format's own byte
// layout (texture_format.h); a block format holds its real blocks, read back
// by decoding them and never written texel by texel.
//
// Readability: a readable texture keeps a CPU copy that GetPixel, SetPixel
// and GetPixelData reach. Apply(..., makeNoLongerReadable = true) hands the
// texels to the "GPU" (headless: the same memory, now closed to the CPU) and
// from then on CPU access is refused with an error log and a safe value;
// blits still read it, as a GPU would.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/texture_format.h"
#include "engine/render/texture_memory.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color32&) const = default;
  static Color32 From(Color c);
  Color ToColor() const { return Color::FromBytes(r, g, b, a); }
};

// The outcome of a texture operation that can fail; `error` says why.
struct TextureResult {
  bool ok = true;
  std::string error;
  static TextureResult Fail(std::string why) { return {false, std::move(why)}; }
};

class Texture2D {
 public:
  // mipCount 1 = no mips; larger counts are capped at the full chain.
  Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, int mipCount = 1);

  // The number of levels of a full mip chain down to 1 x 1.
  static int FullMipCount(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int mipCount() const { return mipCount_; }
  int LevelWidth(int level) const;
  int LevelHeight(int level) const;
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  int anisoLevel = 1;  // 0..16; the global mode decides how it is used
  // The CPU copy exists; cleared by Apply(..., true).
  bool readable = true;
  bool isReadable() const { return readable; }

  // Reads decode a block format's blocks; writes and Fill refuse a block
  // format (logged), whose texels only Compress sets.
  Color32 GetPixel32(int x, int y, int level = 0) const;
  void SetPixel32(int x, int y, Color32 c, int level = 0);
  Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
  void SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::From(c)); }
  void Fill(Color c);

  // Raw texels (or blocks) of a level in the format's layout; empty (and
  // logged) when the texture is not readable or the level does not exist.
  std::span<const std::uint8_t> GetPixelData(int level = 0) const;
  std::span<std::uint8_t> MutablePixelData(int level = 0);
  // The same bytes read as a GPU reads them, readability ignored; empty for a
  // destroyed texture or a missing level.
  std::span<const std::uint8_t> GpuLevelData(int level = 0) const;
  // Raw bytes of the top mip level (RGBA32: r, g, b, a per texel).
  const std::vector<std::uint8_t>& rawData() const { return levels_[0]; }
  // Takes `texels` as the top level without a copy. Refused (false, logged)
  // unless they are exactly the level's size in the texture's plain format
  // and the texture is readable: the level's size is what the texel reads
  // and the texture memory count rely on.
  bool AdoptPixelData(std::vector<std::uint8_t>&& texels);

  // Uploads pending pixel changes, rebuilding the mip chain from level 0 when
  // `updateMipmaps` (a block format keeps the levels it was compressed with);
  // `makeNoLongerReadable` drops the CPU copy for good. False (and logged) on
  // a texture that is no longer readable.
  bool Apply(bool updateMipmaps, bool makeNoLongerReadable = false);
  void Apply() { Apply(true, false); }
  int applyCount() const { return applyCount_; }
  bool uploaded() const { return applyCount_ > 0; }

  // Compresses every level in place to the device's GPU format
  // (TextureSettings): the alpha format for a format with alpha, the opaque
  // one otherwise. Fails when the texture is not readable, the device has no
  // compression format or one without an encoder here (block_compression.h),
  // or a side is not a multiple of 4 (the block size). A texture already in a
  // block format is left as it is. It stays readable.
  TextureResult Compress(bool highQuality);

  // Frees the texels; the texture reads as destroyed from then on.
  void Destroy();
  bool destroyed() const { return destroyed_; }

  // Memory the texture takes, every mip level counted (the real block sizes
  // for a block format): the CPU copy while readable, the GPU copy once uploaded.
  std::size_t cpuMemoryBytes() const;
  std::size_t gpuMemoryBytes() const;

  // Texel read that ignores readability, as a GPU sampling the texture does.
  Color32 GpuTexel(int x, int y, int level = 0) const;

 private:
  bool CheckCpuAccess(const char* what) const;
  bool CheckTexelWrite(const char* what) const;
  std::size_t TexelOffset(int x, int y, int level) const;
  std::size_t StoredBytes() const;
  void BuildMips();
  void AverageDecoded(const std::uint8_t* src, int sw, int sh, std::uint8_t* dst, int dw, int dh) const;

  int width_, height_;
  TextureFormat format_;
  int mipCount_;
  std::string name_;
  std::vector<std::vector<std::uint8_t>> levels_;
  int applyCount_ = 0;
  bool destroyed_ = false;
  TextureMemory::Share memory_;  // follows every change of the levels' sizes
};

struct SpriteBorder {
  float left = 0, bottom = 0, right = 0, top = 0;  // nine-slice border, pixels
};

struct Sprite {
  std::shared_ptr<Texture2D> texture;
  Rect rect;                  // pixels inside the texture
  Vector2 pivot{0.5f, 0.5f};  // normalised inside rect
  float pixelsPerUnit = 100.0f;
  SpriteBorder border;
  std::string name;

  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                        float pixelsPerUnit = 100.0f, SpriteBorder border = {});
  // The whole texture, pivot at its centre, named after it.
  static std::shared_ptr<Sprite> Whole(const std::shared_ptr<Texture2D>& texture, SpriteBorder border = {});
};

}  // namespace engine
