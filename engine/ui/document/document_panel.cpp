#include "engine/ui/document/document_panel.h"

#include <memory>

#include "engine/ui/document/visual_element.h"

namespace engine {

// Contract stub: a tree without layout or events.
struct DocumentPanel::Impl {
  VisualElement tree;
};

DocumentPanel::DocumentPanel(Engine&, PanelSettings) : impl_(new Impl) {}
DocumentPanel::~DocumentPanel() { delete impl_; }
VisualElement& DocumentPanel::visualTree() { return impl_->tree; }
Vector2 DocumentPanel::ScreenToPanel(Vector2 screenTopLeft) const { return screenTopLeft; }
float DocumentPanel::scale() const { return 1; }
void DocumentPanel::Layout() {}
VisualElement* DocumentPanel::Pick(Vector2) { return nullptr; }
void DocumentPanel::DispatchClick(Vector2) {}

}  // namespace engine
