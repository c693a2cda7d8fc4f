#pragma once
// Rich text as data: the characters a label lays out, with tags stripped and
// each character's style resolved. No font metrics: a renderer turns glyphs
// into quads later; the typewriter only needs the characters and their alpha.
//
// Tags understood (names case-insensitive, nesting allowed):
//   <b>...</b>  <i>...</i>
//   <color=#RGB|#RRGGBB|#RRGGBBAA|name>...</color>   (names: white, black, red,
//       green, blue, yellow, orange, purple; the value may be quoted)
//   <size=N>...</size>  <size=N%>...</size>           (N in pixels, or a percentage
//       of the label's size)
// Anything else between angle brackets, and a tag whose value does not parse,
// stays in the text as written, so an authoring slip shows instead of vanishing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace engine {

// Decodes UTF-8; an invalid byte becomes U+FFFD and decoding goes on.
std::u32string DecodeUtf8(std::string_view text);
// Appends the UTF-8 bytes of code point `c` to `out`.
void AppendUtf8(std::string& out, char32_t c);
// The length of `text` in UTF-16 code units (characters outside the basic
// plane count twice), the measure authored timings are given in.
std::size_t Utf16Length(std::string_view text);

struct RichGlyph {
  char32_t codepoint = 0;
  bool visible = false;  // draws a quad (whitespace and control characters do not)
  bool bold = false;
  bool italic = false;
  bool hasColor = false;     // a colour tag applies; otherwise the label's colour
  Color color;               // the tag's colour when hasColor
  float size = 0;            // pixels from a size tag; 0: the label's font size
  float sizeScale = 1;       // percentage size tags, as a factor of the label's size
  std::uint8_t alpha = 255;  // vertex alpha of the glyph's four corners
};

class RichTextModel {
 public:
  // Lays out `text`; with `richText` false tags are plain characters.
  static RichTextModel Parse(std::string_view text, bool richText = true);

  const std::vector<RichGlyph>& glyphs() const { return glyphs_; }
  std::vector<RichGlyph>& glyphs() { return glyphs_; }
  // Laid-out characters with tags stripped (spaces and line breaks included).
  int characterCount() const { return static_cast<int>(glyphs_.size()); }
  // The characters again as UTF-8, without tags.
  std::string plainText() const;

 private:
  std::vector<RichGlyph> glyphs_;
};

}  // namespace engine
