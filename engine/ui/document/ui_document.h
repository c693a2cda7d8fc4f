#pragma once
// A component showing one document: a layout file and its style sheets from
// the resources folder, built into elements when the component is first
// enabled (later enables keep that tree), on a panel of its own. While shown
// (enabled on an active object with a root) it is laid out once per frame
// after Update and before LateUpdate, takes clicks from the event system and
// tells UIHitProviders where its pickable elements are, so world taps under
// it are suppressed. A layout or sheet that does not load leaves the
// document without a root: one error names the file and what is wrong, and
// the component stays inert.

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/ui/canvas/ui_hit_providers.h"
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
  // Enabled on an active object, with a root.
  bool isShown() const;
  // The topmost shown element under a screen point (pixels, origin bottom
  // left) that is not the panel's bare tree; null when none or not shown.
  VisualElement* PickAtScreen(Vector2 screenPoint);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Build();

  std::unique_ptr<DocumentPanel> panel_;
  VisualElement* root_ = nullptr;
  bool built_ = false;
  UIHitProviderId hitProvider_ = 0;
};

}  // namespace engine
