#pragma once
// A component showing one document: a layout file and its style sheets from
// the resources folder, built into elements when the component is enabled,
// on a panel of its own. While shown (enabled on an active object with a
// root) it takes clicks from the event system and tells UIHitProviders where
// its pickable elements are, so world taps under it are suppressed.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/document/document_panel.h"

namespace engine {

class VisualElement;

class UIDocument : public Component {
 public:
  std::string layoutPath;                // resource path of the layout ("KeMuUI/Dialogo/dialogo")
  std::vector<std::string> styleSheets;  // resource paths of the sheets, applied in order
  PanelSettings panelSettings;
  int sortingOrder = 0;                  // higher documents take clicks first

  // The layout's root element; null before the layout was built or when it failed.
  VisualElement* rootVisualElement() const;
  // The panel the root is on; null when there is none.
  DocumentPanel* panel() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<DocumentPanel> panel_;
  VisualElement* root_ = nullptr;
  unsigned long long hitProvider_ = 0;
};

}  // namespace engine
