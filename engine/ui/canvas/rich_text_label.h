#pragma once
// A canvas text element with rich-text tags and per-glyph vertex alpha, the
// label a typewriter reveals character by character.
//
// Setting the text only stores it; ForceMeshUpdate lays it out (tags parsed,
// every glyph opaque) and bumps layoutVersion. Glyph alphas then change in
// place and UpdateVertexColors pushes them (bumps colorVersion), so revealing
// a laid-out line never reflows it. A renderer reads glyphs() later.

#include <cstdint>
#include <string>

#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rich_text_model.h"

namespace engine {

class RichTextLabel : public Graphic {
 public:
  int fontSize = 36;     // pixels
  bool richText = true;  // parse tags; false shows them as text

  const std::string& text() const { return text_; }
  void SetText(std::string value);

  // Lays the stored text out again; every glyph becomes opaque.
  void ForceMeshUpdate();
  const RichTextModel& textInfo() const { return model_; }
  int characterCount() const { return model_.characterCount(); }

  // Vertex alpha of laid-out character `index` (ignored when out of range).
  void SetGlyphAlpha(int index, std::uint8_t alpha);
  void SetAllGlyphAlpha(std::uint8_t alpha);
  // Hands the changed vertex colours to the renderer.
  void UpdateVertexColors() { ++colorVersion_; }

  // Count of visible characters whose alpha is above zero.
  int revealedVisibleCount() const;
  std::uint64_t layoutVersion() const { return layoutVersion_; }
  std::uint64_t colorVersion() const { return colorVersion_; }

 private:
  std::string text_;
  RichTextModel model_;
  std::uint64_t layoutVersion_ = 0;
  std::uint64_t colorVersion_ = 0;
};

}  // namespace engine
