#include "engine/ui/canvas/text_metrics.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rich_text_model.h"

namespace engine {
namespace {

constexpr float kAdvancePerFontSize = 0.5f;  // average glyph width of the runtime font
constexpr float kLineHeightPerFontSize = 1.15f;
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026, one glyph

}  // namespace

float EstimatedGlyphAdvance(int fontSize) { return static_cast<float>(fontSize) * kAdvancePerFontSize; }

float EstimatedLineHeight(int fontSize) { return static_cast<float>(fontSize) * kLineHeightPerFontSize; }

std::size_t GlyphCount(std::string_view text) { return DecodeUtf8(text).size(); }

float EstimatedTextWidth(std::string_view text, int fontSize) {
  return static_cast<float>(GlyphCount(text)) * EstimatedGlyphAdvance(fontSize);
}

float EstimatedTextHeight(const Text& text, float width) {
  if (text.text.empty()) return 0;
  const float advance = EstimatedGlyphAdvance(text.fontSize);
  int lines = 1;
  if (text.horizontalOverflow == HorizontalWrapMode::Wrap && !text.ellipsis && width > advance) {
    const int perLine = std::max(1, static_cast<int>(width / advance));
    const auto glyphs = static_cast<float>(GlyphCount(text.text));
    lines = static_cast<int>(std::ceil(glyphs / static_cast<float>(perLine)));
  }
  return static_cast<float>(lines) * EstimatedLineHeight(text.fontSize);
}

std::string FitOneLine(std::string_view text, int fontSize, float width) {
  const float advance = EstimatedGlyphAdvance(fontSize);
  const std::u32string glyphs = DecodeUtf8(text);
  // A small tolerance so a text exactly as wide as its rect is not cut by rounding.
  const auto room = advance > 0 ? static_cast<std::size_t>(std::max(0.0f, width / advance + 1e-4f)) : glyphs.size();
  if (glyphs.size() <= room) return std::string(text);
  if (room == 0) return {};
  std::size_t keep = room - 1;
  while (keep > 0 && (glyphs[keep - 1] == U' ' || glyphs[keep - 1] == U'\t')) --keep;
  std::string out;
  for (std::size_t i = 0; i < keep; ++i) AppendUtf8(out, glyphs[i]);
  out += kEllipsis;
  return out;
}

}  // namespace engine
