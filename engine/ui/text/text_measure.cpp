#include "engine/ui/text/text_measure.h"

#include <algorithm>
#include <optional>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/rich_text_model.h"
#include "engine/ui/text/font_face.h"
#include "engine/ui/text/text_measure_cache.h"

namespace engine {
namespace {

// Rounding may make a text exactly as wide as its width seem a hair wider.
constexpr float kFitTolerance = 1e-3f;

bool IsBreakSpace(char32_t c) { return c == U' ' || c == U'\t'; }

struct Faces {
  const FontFace* regular = nullptr;
  const FontFace* bold = nullptr;
};

// Places the characters one by one, pen position by pen position, and ends a
// line at a line break or when the next character would pass the width: at
// the last space that still fits, or before the character when the word is
// longer than the whole line.
class LineBreaker {
 public:
  LineBreaker(const Faces& faces, const TextMeasureStyle& style, const std::vector<RichGlyph>& chars,
              TextMeasurement& out)
      : faces_(faces), style_(style), chars_(chars), out_(out) {}

  void Run() {
    for (std::size_t i = 0; i < chars_.size(); ++i) Place(i);
    EndLine(out_.glyphs.size());  // the last line; empty after a final line break
  }

 private:
  bool Bold(const RichGlyph& g) const { return style_.face == FontFaceKind::Bold || g.bold; }
  const FontFace& FaceOf(const RichGlyph& g) const { return Bold(g) ? *faces_.bold : *faces_.regular; }
  float SizeOf(const RichGlyph& g) const {
    const float size = g.size > 0 ? g.size : style_.fontSize * g.sizeScale;
    return size > 0 ? size : 0;
  }
  float RawAdvance(std::size_t j) const {
    const RichGlyph& g = chars_[j];
    return g.codepoint == U'\n' ? 0 : FaceOf(g).Find(g.codepoint).advance * out_.glyphs[j].fontSize;
  }
  bool Overflows(const RichGlyph& g, std::size_t i, float end) const {
    return style_.wrapWidth > 0 && i > lineStart_ && !IsBreakSpace(g.codepoint) && end > style_.wrapWidth + kFitTolerance;
  }

  void Place(std::size_t i) {
    const RichGlyph& g = chars_[i];
    const float size = SizeOf(g);
    if (g.codepoint == U'\n') {
      out_.glyphs.push_back({g.codepoint, x_, 0, size, Line()});
      EndLine(i + 1);
      return;
    }
    const FontFace& face = FaceOf(g);
    const FontFace::Glyph glyph = face.Find(g.codepoint);
    const float advance = glyph.advance * size;
    float kern = i > lineStart_ && prevFace_ == &face && prevSize_ == size ? face.Kerning(prevIndex_, glyph.index) * size : 0;
    while (Overflows(g, i, x_ + kern + advance)) {
      const std::size_t at = breakAt_ > lineStart_ ? breakAt_ : i;
      if (at == i) kern = 0;  // the pair is split between two lines
      EndLine(at);
    }
    if (kern != 0) {
      out_.glyphs.back().advance += kern;
      x_ += kern;
    }
    out_.glyphs.push_back({g.codepoint, x_, advance, size, Line()});
    x_ += advance;
    prevFace_ = &face;
    prevIndex_ = glyph.index;
    prevSize_ = size;
    if (IsBreakSpace(g.codepoint)) breakAt_ = i + 1;
  }

  int Line() const { return static_cast<int>(out_.lines.size()); }

  float LineHeightOf(std::size_t begin, std::size_t end) const {
    if (begin == end) {
      const FontFace& face = style_.face == FontFaceKind::Bold ? *faces_.bold : *faces_.regular;
      return face.lineHeight() * SizeOf(RichGlyph{});
    }
    float height = 0;
    for (std::size_t j = begin; j < end; ++j)
      height = std::max(height, FaceOf(chars_[j]).lineHeight() * out_.glyphs[j].fontSize);
    return height;
  }

  float WidthOf(std::size_t begin, std::size_t end) const {
    for (std::size_t j = end; j > begin; --j) {
      const char32_t c = chars_[j - 1].codepoint;
      if (!IsBreakSpace(c) && c != U'\n') return out_.glyphs[j - 1].x + RawAdvance(j - 1);
    }
    return 0;
  }

  // Closes the line of the glyphs before `at`; those from `at` on (the word
  // that did not fit) begin the next one.
  void EndLine(std::size_t at) {
    const std::size_t placed = out_.glyphs.size();
    if (at > lineStart_ && at < placed) out_.glyphs[at - 1].advance = RawAdvance(at - 1);
    MeasuredLine line{lineStart_, at - lineStart_, WidthOf(lineStart_, at), LineHeightOf(lineStart_, at), out_.height};
    out_.lines.push_back(line);
    out_.width = std::max(out_.width, line.width);
    out_.height += line.height;
    const float shift = at < placed ? out_.glyphs[at].x : x_;
    for (std::size_t j = at; j < placed; ++j) {
      out_.glyphs[j].x -= shift;
      out_.glyphs[j].line = Line();
    }
    x_ -= shift;
    lineStart_ = at;
    breakAt_ = at;
    if (at == placed) prevFace_ = nullptr;
  }

  const Faces& faces_;
  const TextMeasureStyle& style_;
  const std::vector<RichGlyph>& chars_;
  TextMeasurement& out_;
  float x_ = 0;
  std::size_t lineStart_ = 0;
  std::size_t breakAt_ = 0;  // first glyph after the line's last space; lineStart_ when none
  const FontFace* prevFace_ = nullptr;
  std::uint32_t prevIndex_ = 0;
  float prevSize_ = 0;
};

// Loads only the faces the text uses, so a text without bold never needs the bold file.
bool LoadFaces(TextMeasureCache& cache, const TextMeasureStyle& style, const std::vector<RichGlyph>& chars,
               Faces& faces, std::string& error) {
  const bool allBold = style.face == FontFaceKind::Bold;
  const bool anyBold = allBold || std::any_of(chars.begin(), chars.end(), [](const RichGlyph& g) { return g.bold; });
  const bool anyRegular =
      !allBold && std::any_of(chars.begin(), chars.end(), [](const RichGlyph& g) { return !g.bold; });
  if (anyRegular && !(faces.regular = cache.Face(FontFaceKind::Regular, error))) return false;
  if (anyBold && !(faces.bold = cache.Face(FontFaceKind::Bold, error))) return false;
  // An empty line takes the style's face; one of the two is always loaded here.
  if (!faces.regular) faces.regular = faces.bold;
  if (!faces.bold) faces.bold = faces.regular;
  return true;
}

void MeasureInto(TextMeasureCache& cache, std::string_view text, const TextMeasureStyle& style, TextMeasurement& out) {
  out.width = out.height = 0;
  out.lines.clear();
  out.glyphs.clear();
  out.ok = true;
  out.error.clear();
  if (text.empty()) return;
  const RichTextModel model = RichTextModel::Parse(text, style.richText);
  Faces faces;
  if (!LoadFaces(cache, style, model.glyphs(), faces, out.error)) {
    out.ok = false;
    return;
  }
  out.glyphs.reserve(model.glyphs().size());
  LineBreaker(faces, style, model.glyphs(), out).Run();
}

// The current engine's cache; code running without an engine (tools) gets one for the call.
template <typename F>
auto WithCache(F&& f) {
  if (Engine* engine = Engine::CurrentOrNull()) return f(engine->ModuleState<TextMeasureCache>());
  TextMeasureCache local;
  return f(local);
}

}  // namespace

TextMeasurement MeasureText(std::string_view text, const TextMeasureStyle& style) {
  return WithCache([&](TextMeasureCache& cache) {
    TextMeasurement m;
    MeasureInto(cache, text, style, m);
    return m;
  });
}

TextSize MeasureTextSize(std::string_view text, const TextMeasureStyle& style) {
  return WithCache([&](TextMeasureCache& cache) {
    if (const TextSize* known = cache.FindSize(text, style)) return *known;
    TextMeasurement& m = cache.scratch();
    MeasureInto(cache, text, style, m);
    const TextSize size{m.width, m.height, m.ok};
    cache.RememberSize(text, style, size);
    return size;
  });
}

float LineHeight(float fontSize, FontFaceKind face) {
  return WithCache([&](TextMeasureCache& cache) {
    std::string error;
    const FontFace* f = cache.Face(face, error);
    return f && fontSize > 0 ? f->lineHeight() * fontSize : 0.0f;
  });
}

}  // namespace engine
