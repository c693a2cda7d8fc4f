#include "engine/ui/document/ui_document.h"

#include "engine/ui/document/visual_element.h"

namespace engine {

// Contract stub: no layout is read yet.
VisualElement* UIDocument::rootVisualElement() const { return root_; }
DocumentPanel* UIDocument::panel() const { return panel_.get(); }
void UIDocument::Awake() {}
void UIDocument::OnEnable() {}
void UIDocument::OnDisable() {}
void UIDocument::OnDestroy() {}

}  // namespace engine
