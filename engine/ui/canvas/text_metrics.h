#pragma once
// The figures of a canvas label, measured with the real font (engine/ui/text/
// text_measure.h). Layout and one-line cutting share them with the documents,
// so a text the row thinks fits is one the label shows whole.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/ui/text/text_measure.h"

namespace engine {

class Text;

// Glyphs of `text`: code points, so multi-byte characters count once.
std::size_t GlyphCount(std::string_view text);

// How `text` measures: its size, its face (bold styles take the bold one),
// its rich-text flag, wrapped to `wrapWidth` (0: only line breaks break it).
TextMeasureStyle MeasureStyleOf(const Text& text, float wrapWidth = 0);

// Width of the label's text unwrapped (only its line breaks break it).
float MeasuredTextWidth(const Text& text);
// Height of the label's text wrapped to `width` canvas units: unwrapped when
// it overflows, one line when it ends in an ellipsis.
float MeasuredTextHeight(const Text& text, float width);

// `text` shown on one line `width` canvas units wide: itself when it fits,
// else as many whole characters (tags dropped) as leave room for a closing
// "…" (trailing spaces dropped before it); only "…" when not even one
// character fits beside it, and nothing when the ellipsis itself does not fit.
std::string FitOneLine(std::string_view text, const TextMeasureStyle& style, float width);

}  // namespace engine
