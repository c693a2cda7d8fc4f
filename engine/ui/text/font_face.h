#pragma once
// One font file of the resources folder opened with FreeType, as a typed
// asset: the folder parses it once and hands the same face to every later
// load, so the figures below are worked out once per folder, not per call.
//
// Metrics are kept per em (design units over units per em) and scaled by the
// caller, so one cache serves every size. They are unhinted: the same at
// every size and on every machine.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/store/resources.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace engine {

class FontFace {
 public:
  struct Glyph {
    std::uint32_t index = 0;  // 0 is .notdef: the face has no glyph for the code point
    float advance = 0;        // per em
  };

  // The face of `file` (a TrueType or OpenType font), or an error naming the
  // file when FreeType cannot read it or it has no usable metrics.
  static AnyAsset Parse(ResourceFolder& folder, const TextAsset& file);

  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;
  ~FontFace();

  // The glyph of `c`; a code point the face lacks gets .notdef and its advance.
  // Looked up once per code point; later calls only read the cache.
  Glyph Find(char32_t c) const;
  // The kerning between two glyphs, per em (negative draws them closer); 0
  // when the face has no kerning.
  float Kerning(std::uint32_t left, std::uint32_t right) const;
  // Ascender minus descender, per em: the distance from one baseline to the next.
  float lineHeight() const { return lineHeight_; }
  bool hasKerning() const { return hasKerning_; }
  const std::string& path() const { return path_; }

 private:
  FontFace() = default;
  std::string Open(const TextAsset& file);
  Glyph Load(char32_t c) const;

  static constexpr std::size_t kDirect = 0x250;  // Latin, Latin-1 and Latin Extended-A/B
  struct Slot {
    Glyph glyph;
    bool loaded = false;
  };

  std::vector<unsigned char> bytes_;  // FreeType reads the face from here for its whole life
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
  std::string path_;
  float unitsPerEm_ = 0;
  float lineHeight_ = 0;
  bool hasKerning_ = false;
  Glyph notdef_;
  // Filled on first use; a measurement is main-thread work, like the layout that asks for it.
  mutable std::array<Slot, kDirect> direct_{};
  mutable std::unordered_map<char32_t, Glyph> others_;
};

}  // namespace engine
