/*
 * Builds the fixed parts of a scrolling element and marks it dirty when a setting really changes.
 * The content sits inside the viewport; the scrollers are the viewport's siblings, added after it
 * so that picking tries them first.
 */
#include "engine/ui/document/scroll_view.h"

#include <memory>
#include <utility>

namespace engine {
namespace {

VisualElement& AddPart(VisualElement& parent, const char* cls) {
  auto part = std::make_unique<VisualElement>();
  part->AddToClassList(cls);
  return parent.Add(std::move(part));
}

}  // namespace

ScrollView::ScrollView(std::string name, ScrollViewMode mode)
    : VisualElement(ElementKind::ScrollView, std::move(name)), mode_(mode) {
  viewport_ = &AddPart(*this, "scroll-view__viewport");
  viewport_->SetPickingMode(PickingMode::Ignore);
  content_ = &AddPart(*viewport_, "scroll-view__content");
  content_->SetPickingMode(PickingMode::Ignore);
  vertical_ = &AddPart(*this, "scroll-view__vertical-scroller");
  horizontal_ = &AddPart(*this, "scroll-view__horizontal-scroller");
  // Must come after the parts are added: from here on, children added to the view go to the
  // content, and the scrollers would land there too.
  SetContentTarget(content_);
}

void ScrollView::SetVerticalScrollerVisibility(ScrollerVisibility v) {
  if (v == verticalVisibility_) return;
  verticalVisibility_ = v;
  MarkDirty();
}

void ScrollView::SetHorizontalScrollerVisibility(ScrollerVisibility v) {
  if (v == horizontalVisibility_) return;
  horizontalVisibility_ = v;
  MarkDirty();
}

void ScrollView::SetScrollOffset(Vector2 offset) {
  if (offset == scrollOffset_) return;
  scrollOffset_ = offset;
  MarkDirty();
}

}  // namespace engine
