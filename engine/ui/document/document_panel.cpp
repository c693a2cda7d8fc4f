/*
 * Keeps one element tree styled, laid out and hit-tested in panel units. Layout returns early
 * unless the sheets, the panel size or an element changed; otherwise it resolves styles first, as
 * the boxes depend on them. Pick reads the boxes left by the last layout, which is why
 * DispatchClick lays out before it picks.
 */
#include "engine/ui/document/document_panel.h"

#include <memory>
#include <utility>

#include "engine/scene/engine.h"
#include "engine/ui/document/click_dispatch.h"
#include "engine/ui/document/document_layout_engine.h"
#include "engine/ui/document/element_scheduler.h"
#include "engine/ui/document/style_resolver.h"
#include "engine/ui/document/visual_element.h"

namespace engine {
namespace {

bool AnyDirty(const VisualElement& e) {
  if (e.styleDirty()) return true;
  for (const auto& child : e.children())
    if (AnyDirty(*child)) return true;
  return false;
}

// Children are tried last to first and before their parent, so a later sibling wins where two
// overlap. display: none cuts off the whole subtree, while a hidden or ignoring element rules out
// only itself: its children can still be hit, even outside its box.
VisualElement* PickIn(VisualElement& e, Vector2 p) {
  if (e.resolvedStyle().display == DisplayStyle::None) return nullptr;
  for (auto it = e.children().rbegin(); it != e.children().rend(); ++it)
    if (VisualElement* hit = PickIn(**it, p)) return hit;
  const bool pickable = e.pickingMode() == PickingMode::Position && e.resolvedStyle().visibility == Visibility::Visible;
  return pickable && e.worldBound().Contains(p) ? &e : nullptr;
}

}  // namespace

struct DocumentPanel::Impl {
  Impl(Engine& e, PanelSettings s) : engine(e), settings(s) {}
  Engine& engine;
  PanelSettings settings;
  VisualElement tree;
  StyleResolver resolver;
  DocumentLayoutEngine layout;
  std::vector<std::shared_ptr<const StyleSheet>> sheets;
  Vector2 laidOutSize{-1, -1};
  bool sheetsChanged = true;
};

DocumentPanel::DocumentPanel(Engine& engine, PanelSettings settings) : impl_(std::make_unique<Impl>(engine, settings)) {
  impl_->tree.panel_ = this;
  impl_->tree.SetPickingMode(PickingMode::Ignore);
}

DocumentPanel::~DocumentPanel() = default;

VisualElement& DocumentPanel::visualTree() { return impl_->tree; }

// A 540 pixel wide screen with a 1080 wide reference gives 0.5, so 540 x 960 pixels make a panel
// of 1080 x 1920. A width of zero on either side gives 1, as the conversions divide by this.
float DocumentPanel::scale() const {
  const float screenW = impl_->engine.device().screenSize().x;
  const float refW = impl_->settings.referenceResolution.x;
  return screenW > 0 && refW > 0 ? screenW / refW : 1.0f;
}

Vector2 DocumentPanel::size() const {
  const Vector2 screen = impl_->engine.device().screenSize();
  const float s = scale();
  return {screen.x / s, screen.y / s};
}

Vector2 DocumentPanel::ScreenToPanel(Vector2 p) const {
  const float s = scale();
  return {p.x / s, p.y / s};
}

// Flips y before scaling: on a screen 1920 pixels high, y = 1900 from the bottom becomes 20 from
// the top.
Vector2 DocumentPanel::ScreenPointToPanel(Vector2 p) const {
  return ScreenToPanel({p.x, impl_->engine.device().screenSize().y - p.y});
}

void DocumentPanel::SetStyleSheets(std::vector<std::shared_ptr<const StyleSheet>> sheets) {
  impl_->sheets = std::move(sheets);
  impl_->sheetsChanged = true;
}

void DocumentPanel::Layout() {
  Impl& m = *impl_;
  const Vector2 panelSize = size();
  if (!m.sheetsChanged && panelSize == m.laidOutSize && !AnyDirty(m.tree)) return;
  // Cleared before the work starts, so that sheets set by a listener during the layout still count
  // as a change for the next one.
  m.sheetsChanged = false;
  m.laidOutSize = panelSize;
  // The tree itself is the panel's box; only what hangs from it is styled.
  m.tree.dirty_ = false;
  for (const auto& child : m.tree.children()) m.resolver.Resolve(*child, m.sheets, &m.tree.computedStyle());
  m.layout.Layout(m.tree, panelSize);
}

void DocumentPanel::RunScheduled() {
  const FrameTimes& t = impl_->engine.times();
  ElementScheduler::RunDue(impl_->tree, t.unscaledTime, t.frameCount);
}

VisualElement* DocumentPanel::Pick(Vector2 panelPoint) {
  VisualElement* hit = PickIn(impl_->tree, panelPoint);
  // The root's picking mode can be changed through visualTree(), so it is ruled out here as well.
  return hit == &impl_->tree ? nullptr : hit;
}

bool DocumentPanel::DispatchClick(Vector2 panelPoint) {
  Layout();
  VisualElement* target = Pick(panelPoint);
  if (target == nullptr) return false;
  ClickDispatch::Deliver(impl_->tree, *target, panelPoint);
  return true;
}

}  // namespace engine
