/*
 * Ties a document's element tree to the life of its component. Awake makes the panel, the first
 * enable has Build load the layout and sheets into it, and enabling or disabling then adds or
 * withdraws the document from the engine's shown list and the hit providers. A null root_ marks a
 * document that was not built, and the other methods test it before using the tree.
 */
#include "engine/ui/document/ui_document.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/document/document_layout.h"
#include "engine/ui/document/shown_documents.h"
#include "engine/ui/document/style_sheet.h"
#include "engine/ui/document/visual_element.h"

namespace engine {

VisualElement* UIDocument::rootVisualElement() const { return root_; }
DocumentPanel* UIDocument::panel() const { return root_ ? panel_.get() : nullptr; }

bool UIDocument::isShown() const { return root_ != nullptr && isActiveAndEnabled(); }

// Lays out first, so the pick works on current boxes. A shown document has a root, which implies
// that panel_ exists.
VisualElement* UIDocument::PickAtScreen(Vector2 screenPoint) {
  if (!isShown()) return nullptr;
  panel_->Layout();
  return panel_->Pick(panel_->ScreenPointToPanel(screenPoint));
}

void UIDocument::Awake() { panel_ = std::make_unique<DocumentPanel>(gameObject().engine(), panelSettings); }

void UIDocument::Build() {
  // Set before a step can fail, so later enables neither repeat a failed load nor log its error
  // again.
  built_ = true;
  ResourceFolder* folder = Resources::Current();
  if (folder == nullptr) return;
  if (layoutPath.empty()) {
    Log::Error("[UIDocument] '" + gameObject().name() + "' has no layout assigned.");
    return;
  }
  // The folder logs a broken file once, when it first reads it; only a
  // missing one is left to say here.
  AssetResult<DocumentLayout> layout = LoadAsset<DocumentLayout>(*folder, layoutPath);
  if (!layout.ok()) {
    if (layout.missing)
      Log::Error("[UIDocument] '" + gameObject().name() + "': no layout at \"" + layoutPath + "\" (.json)");
    return;
  }
  std::vector<std::shared_ptr<const StyleSheet>> sheets;
  for (const std::string& path : styleSheets) {
    AssetResult<StyleSheet> sheet = LoadAsset<StyleSheet>(*folder, path);
    if (!sheet.ok()) {
      if (sheet.missing) Log::Error("[UIDocument] '" + gameObject().name() + "': " + sheet.error);
      // A single bad sheet abandons the document; root_ is not set yet, so it stays null.
      return;
    }
    sheets.push_back(std::move(sheet.asset));
  }
  panel_->SetStyleSheets(std::move(sheets));
  // The panel's tree owns the element; root_ only points at it.
  root_ = &panel_->visualTree().Add(layout.asset->Build());
  panel_->Layout();
}

void UIDocument::OnEnable() {
  if (!built_) Build();
  if (!root_) return;
  Engine& engine = gameObject().engine();
  ShownDocuments::For(engine).Add(this);
  // The callback is handed the engine being asked about, so it answers only for its own. It
  // captures this, so it must be removed before the component goes.
  hitProvider_ = UIHitProviders::Add("UIDocument '" + gameObject().name() + "'", [this, &engine](Engine& asked, Vector2 p) {
    return &asked == &engine && PickAtScreen(p) != nullptr;
  });
}

void UIDocument::OnDisable() {
  if (auto* shown = gameObject().engine().FindModuleState<ShownDocuments>()) shown->Remove(this);
  if (hitProvider_ != 0) UIHitProviders::Remove(hitProvider_);
  hitProvider_ = 0;
}

// After an earlier disable hitProvider_ is already 0, so the provider is not removed twice.
void UIDocument::OnDestroy() { OnDisable(); }

}  // namespace engine
