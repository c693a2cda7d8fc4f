#include "engine/ui/text/text_measure.h"

#include "engine/ui/canvas/text_metrics.h"

namespace engine {

// Contract stub: the estimate stands in until the FreeType measurement arrives.
TextMeasurement MeasureText(std::string_view text, const TextMeasureStyle& style) {
  TextMeasurement m;
  if (text.empty()) return m;
  m.width = EstimatedTextWidth(text, static_cast<int>(style.fontSize));
  m.height = EstimatedLineHeight(static_cast<int>(style.fontSize));
  m.lines.push_back({0, GlyphCount(text), m.width, m.height, 0});
  return m;
}

float LineHeight(float fontSize, FontFaceKind) { return EstimatedLineHeight(static_cast<int>(fontSize)); }

}  // namespace engine
