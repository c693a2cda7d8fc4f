/*
 * Measures canvas labels by turning a Text's settings into a TextMeasureStyle for the shared text
 * measurer, and cuts a text to one line with an ellipsis. The width and height queries build their
 * style through MeasureStyleOf, so they agree on size, face and rich-text flag; FitOneLine takes
 * its style from the caller.
 */
#include "engine/ui/canvas/text_metrics.h"

#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rich_text_model.h"

namespace engine {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026, one glyph
// A text exactly as wide as its rect is not cut by rounding.
constexpr float kFitTolerance = 1e-3f;

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

std::size_t GlyphCount(std::string_view text) { return DecodeUtf8(text).size(); }

TextMeasureStyle MeasureStyleOf(const Text& text, float wrapWidth) {
  TextMeasureStyle style;
  style.fontSize = static_cast<float>(text.fontSize);
  const bool bold = text.fontStyle == FontStyle::Bold || text.fontStyle == FontStyle::BoldAndItalic;
  style.face = bold ? FontFaceKind::Bold : FontFaceKind::Regular;
  style.wrapWidth = wrapWidth;
  style.richText = text.richText;
  return style;
}

float MeasuredTextWidth(const Text& text) { return MeasureTextSize(text.text, MeasureStyleOf(text)).width; }

float MeasuredTextHeight(const Text& text, float width) {
  if (text.text.empty()) return 0;
  // A label with an ellipsis takes one line whatever its text, so the width plays no part here.
  if (text.ellipsis) return LineHeight(static_cast<float>(text.fontSize), MeasureStyleOf(text).face);
  const bool wraps = text.horizontalOverflow == HorizontalWrapMode::Wrap;
  return MeasureTextSize(text.text, MeasureStyleOf(text, wraps ? width : 0)).height;
}

std::string FitOneLine(std::string_view text, const TextMeasureStyle& style, float width) {
  TextMeasureStyle oneLine = style;
  oneLine.wrapWidth = 0;
  if (MeasureTextSize(text, oneLine).width <= width + kFitTolerance) return std::string(text);
  TextMeasureStyle plain = oneLine;
  plain.richText = false;
  const float ellipsis = MeasureTextSize(kEllipsis, plain).width;
  if (ellipsis > width + kFitTolerance) return {};
  // Glyph k starts where the first k glyphs end: keep the most that leave room for the ellipsis.
  const TextMeasurement m = MeasureText(text, oneLine);
  std::size_t keep = 0;
  // With a width of 50 and an ellipsis of 8, glyphs are kept while their right end is at most 42;
  // a glyph on a second line ends the loop.
  while (keep < m.glyphs.size() && m.glyphs[keep].line == 0 &&
         m.glyphs[keep].x + m.glyphs[keep].advance + ellipsis <= width + kFitTolerance)
    ++keep;
  while (keep > 0 && IsSpace(m.glyphs[keep - 1].codePoint)) --keep;
  std::string out;
  // Rebuilt from code points rather than cut from the input bytes, so no multi-byte character is
  // split.
  for (std::size_t i = 0; i < keep; ++i) AppendUtf8(out, m.glyphs[i].codePoint);
  out += kEllipsis;
  return out;
}

}  // namespace engine
