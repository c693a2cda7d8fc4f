#pragma once
// Text measured without a font. Headless, nothing is rasterised, so every
// glyph counts one fixed average advance of the runtime font and every line
// one fixed height. Layout and one-line cutting share these figures, so a text
// the row thinks fits is one the label shows whole.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class Text;

// Canvas units one glyph of `fontSize` advances the pen.
float EstimatedGlyphAdvance(int fontSize);
// Canvas units of one line of `fontSize`.
float EstimatedLineHeight(int fontSize);
// Glyphs of `text`: code points, so multi-byte characters count once.
std::size_t GlyphCount(std::string_view text);
// Width of `text` on one line.
float EstimatedTextWidth(std::string_view text, int fontSize);

// Height of the text wrapped to `width` canvas units (one line when it does
// not wrap or ends in an ellipsis).
float EstimatedTextHeight(const Text& text, float width);

// `text` shown on one line `width` canvas units wide: itself when it fits,
// else as many whole code points as leave room for a closing "…" (trailing
// spaces dropped before it); only "…" when not even that fits beside it, and
// nothing when the ellipsis itself does not fit.
std::string FitOneLine(std::string_view text, int fontSize, float width);

}  // namespace engine
