/*
 * Keeps a label's source text apart from its parsed glyphs, so new text has no effect on the
 * glyphs until ForceMeshUpdate replaces the model.
 */
#include "engine/ui/canvas/rich_text_label.h"

#include <utility>

namespace engine {

void RichTextLabel::SetText(std::string value) { text_ = std::move(value); }

void RichTextLabel::ForceMeshUpdate() {
  model_ = RichTextModel::Parse(text_, richText);
  ++layoutVersion_;
  // The fresh glyphs also carry new colours and alphas, so both versions move.
  ++colorVersion_;
}

void RichTextLabel::SetGlyphAlpha(int index, std::uint8_t alpha) {
  auto& glyphs = model_.glyphs();
  if (index < 0 || index >= static_cast<int>(glyphs.size())) return;
  glyphs[static_cast<std::size_t>(index)].alpha = alpha;
}

void RichTextLabel::SetAllGlyphAlpha(std::uint8_t alpha) {
  for (auto& g : model_.glyphs()) g.alpha = alpha;
}

// Spaces and line breaks never count, so a fully revealed "a b" gives 2.
int RichTextLabel::revealedVisibleCount() const {
  int n = 0;
  for (const auto& g : model_.glyphs()) n += g.visible && g.alpha > 0 ? 1 : 0;
  return n;
}

}  // namespace engine
