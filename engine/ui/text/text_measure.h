#pragma once
// Text measured with the real font: FreeType over the DejaVu faces shipped in
// the resources folder (fonts/DejaVuSans.ttf, fonts/DejaVuSans-Bold.ttf), so
// the figures are the same on every machine. The canvas UI and the documents
// both lay text out with it.
//
// Advances are unhinted, at the resolved size, with the face's kerning where
// it has some; a line is the face's line height (ascender minus descender,
// 1.164 of the size for DejaVu Sans). Rich-text tags are not glyphs: they are
// stripped (RichTextModel), and <size=...> changes the size of what it
// encloses. Wrapping is greedy, at the last space that still fits, and
// inside a word that is longer than the whole width; "\n" breaks a line. A
// code point the face lacks takes the advance of its .notdef glyph. <b>
// measures with the bold face.
//
// Measurement is main-thread work (the faces keep a cache of advances).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class FontFaceKind { Regular, Bold };

struct TextMeasureStyle {
  float fontSize = 14;                     // pixels per em
  FontFaceKind face = FontFaceKind::Regular;
  float wrapWidth = 0;                     // default 0 = never wraps (only "\n" breaks)
  bool richText = true;                    // tags are markup, not text; default true
};

struct MeasuredGlyph {
  char32_t codePoint = 0;
  float x = 0;         // pen position of the glyph's origin, from the line's left
  float advance = 0;   // including the kerning towards the next glyph
  float fontSize = 0;  // the size it was set at (<size> changes it)
  int line = 0;
};

struct MeasuredLine {
  std::size_t firstGlyph = 0;  // into TextMeasurement::glyphs
  std::size_t glyphCount = 0;
  float width = 0;   // without the spaces that end it
  float height = 0;  // the line height of its largest size
  float top = 0;     // from the top of the text
};

// One entry per character of the text without its tags, spaces and line
// breaks included (a line break has no advance and ends the line it is on),
// so glyphs[i] is RichTextModel's glyphs()[i].
struct TextMeasurement {
  float width = 0;   // the widest line
  float height = 0;  // the sum of the line heights; 0 for an empty text
  std::vector<MeasuredLine> lines;
  std::vector<MeasuredGlyph> glyphs;
  bool ok = true;    // false when the font could not be loaded (figures are then 0)
  std::string error; // why not, naming the font file
};

// Measures `text` (UTF-8) with the faces of the current resources folder.
TextMeasurement MeasureText(std::string_view text, const TextMeasureStyle& style);
// Only the size of what MeasureText would give. Layout asks for it every
// frame: a text measured lately (same text and style) is answered from memory,
// without measuring or allocating.
struct TextSize {
  float width = 0;
  float height = 0;
  bool ok = true;
};
TextSize MeasureTextSize(std::string_view text, const TextMeasureStyle& style);
// One line's height at `fontSize` (0 when the font cannot be loaded).
float LineHeight(float fontSize, FontFaceKind face = FontFaceKind::Regular);

}  // namespace engine
