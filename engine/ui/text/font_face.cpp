/*
 * Opens a font through FreeType and turns its design units into per-em figures. Parse creates the
 * face and Open validates it, storing the line height and the missing-glyph fallback before anyone
 * can call Find. Find fills a two-part cache through Load, and Kerning takes the glyph indices
 * that Find returns.
 */
#include "engine/ui/text/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <memory>

namespace engine {
namespace {

std::string FreeTypeError(const std::string& path, const char* what, FT_Error code) {
  return path + ": " + what + " (FreeType error " + std::to_string(code) + ")";
}

}  // namespace

AnyAsset FontFace::Parse(ResourceFolder&, const TextAsset& file) {
  // The constructor is private, which rules out make_shared. If Open fails, the destructor
  // releases whatever was already opened.
  std::shared_ptr<FontFace> face(new FontFace());
  AnyAsset out;
  out.error = face->Open(file);
  if (out.error.empty()) out.object = std::move(face);
  return out;
}

// Returns an empty string on success, otherwise the error text.
std::string FontFace::Open(const TextAsset& file) {
  path_ = file.path;
  bytes_.assign(file.text.begin(), file.text.end());
  if (bytes_.empty()) return path_ + ": empty font file";
  if (const FT_Error e = FT_Init_FreeType(&library_)) {
    library_ = nullptr;
    return FreeTypeError(path_, "FreeType could not start", e);
  }
  if (const FT_Error e = FT_New_Memory_Face(library_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &face_)) {
    face_ = nullptr;
    return FreeTypeError(path_, "not a font FreeType can read", e);
  }
  // The units_per_EM test also protects the divisions below.
  if (!FT_IS_SCALABLE(face_) || face_->units_per_EM == 0 || face_->num_glyphs <= 0)
    return path_ + ": not a scalable font with glyphs";
  unitsPerEm_ = static_cast<float>(face_->units_per_EM);
  // The descender is normally negative, so subtracting adds its depth: 900 and -300 at 1000 units
  // per em give 1.2.
  lineHeight_ = static_cast<float>(face_->ascender - face_->descender) / unitsPerEm_;
  if (!(lineHeight_ > 0)) return path_ + ": the font has no line height (ascender " +
                                 std::to_string(face_->ascender) + ", descender " + std::to_string(face_->descender) + ")";
  FT_Fixed advance = 0;
  // With FT_LOAD_NO_SCALE the advance comes in design units, so no pixel size has to be set on the
  // face.
  if (const FT_Error e = FT_Get_Advance(face_, 0, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance))
    return FreeTypeError(path_, "the .notdef glyph has no advance", e);
  notdef_ = {0, static_cast<float>(advance) / unitsPerEm_};
  hasKerning_ = FT_HAS_KERNING(face_);
  return {};
}

FontFace::~FontFace() {
  // The face goes first, because FT_Done_FreeType also destroys the faces its library still holds.
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

FontFace::Glyph FontFace::Load(char32_t c) const {
  const FT_UInt index = FT_Get_Char_Index(face_, c);
  if (index == 0) return notdef_;
  FT_Fixed advance = 0;
  // A glyph whose metrics cannot be read measures as the face's missing glyph.
  if (FT_Get_Advance(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0) return notdef_;
  return {index, static_cast<float>(advance) / unitsPerEm_};
}

FontFace::Glyph FontFace::Find(char32_t c) const {
  // Code points below kDirect index an array, so U+0041 needs no hashing; U+4E00 goes to the map.
  // Fallbacks to notdef_ are cached as well, so a missing glyph is looked up once.
  if (c < kDirect) {
    Slot& slot = direct_[c];
    if (!slot.loaded) slot = {Load(c), true};
    return slot.glyph;
  }
  if (auto it = others_.find(c); it != others_.end()) return it->second;
  return others_.emplace(c, Load(c)).first->second;
}

float FontFace::Kerning(std::uint32_t left, std::uint32_t right) const {
  // Index 0 is the missing glyph, which takes no part in kerning.
  if (!hasKerning_ || left == 0 || right == 0) return 0;
  FT_Vector k{};
  if (FT_Get_Kerning(face_, left, right, FT_KERNING_UNSCALED, &k) != 0) return 0;
  // A k.x of -100 at 1000 units per em gives -0.1, or 2 pixels closer at size 20.
  return static_cast<float>(k.x) / unitsPerEm_;
}

}  // namespace engine
