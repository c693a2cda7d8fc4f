// Where the box is on the screen: the control-tap test the dialogue input
// handler asks before it treats a press as an advance, and the top of the
// visible panel the dialogue camera frames the speaker above.

#include <algorithm>
#include <cmath>

#include "engine/device/device_info.h"
#include "engine/ui/document/document_panel.h"
#include "engine/ui/document/visual_element.h"
#include "game/core/localization_settings.h"
#include "game/dialogue/dialogue_toolkit_presenter.h"

namespace kemu {
namespace {

bool Displayed(const engine::VisualElement& e) {
  for (const engine::VisualElement* p = &e; p; p = p->parent())
    if (p->resolvedStyle().display == engine::DisplayStyle::None) return false;
  return true;
}

// The element's box grown by the tap margin; the far edges are outside.
bool Hit(const engine::VisualElement* e, engine::Vector2 p) {
  if (!e || !e->isShown()) return false;
  const engine::Rect r = e->worldBound();
  if (!(r.width > 0) || !(r.height > 0)) return false;
  const float pad = DialogueToolkitPresenter::ControlTapPaddingPixels;
  return p.x >= r.x - pad && p.x < r.xMax() + pad && p.y >= r.y - pad && p.y < r.yMax() + pad;
}

}  // namespace

bool DialogueToolkitPresenter::RootShown() const {
  const engine::VisualElement* root = _el.root;
  return root && root->panel() && !root->ClassListContains(HiddenClass) && Displayed(*root);
}

bool DialogueToolkitPresenter::TryHandleControlTap(float screenX, float screenY) {
  DialogueToolkitPresenter* box = Instance();
  if (!box) return false;
  const Control control = box->ResolveControlTap(screenX, screenY);
  if (control == Control::None) return false;
  box->Perform(control);
  return true;
}

bool DialogueToolkitPresenter::PointerSwallowedByDialogueUI(float screenX, float screenY) {
  const DialogueToolkitPresenter* box = Instance();
  return box && box->ResolveControlTap(screenX, screenY) != Control::None;
}

// Screen pixels have their origin at the bottom left; the panel's at the top left.
DialogueToolkitPresenter::Control DialogueToolkitPresenter::ResolveControlTap(float screenX, float screenY) const {
  if (!RootShown()) return Control::None;
  const float screenHeight = static_cast<float>(engine::Device::Get().screenHeight());
  const engine::Vector2 p = _el.root->panel()->ScreenToPanel({screenX, screenHeight - screenY});
  if (Hit(_el.audioToggle, p)) return Control::Speaker;
  if (Hit(_el.langEs, p)) return Control::Spanish;
  if (Hit(_el.langEn, p)) return Control::English;
  if (Hit(_el.langDe, p)) return Control::German;
  if (Hit(_el.langRa, p)) return Control::Raramuri;
  return Control::None;
}

void DialogueToolkitPresenter::Perform(Control control) {
  switch (control) {
    case Control::Speaker:
      ToggleAudio();
      return;
    case Control::Spanish:
      return LocalizationSettings::SetLanguage(DialogueLanguage::Spanish);
    case Control::English:
      return LocalizationSettings::SetLanguage(DialogueLanguage::English);
    case Control::German:
      return LocalizationSettings::SetLanguage(DialogueLanguage::German);
    case Control::Raramuri:
      return LocalizationSettings::SetLanguage(DialogueLanguage::Raramuri);
    case Control::None:
      return;
  }
}

// The panel grows downwards, so a top edge at 70 % of the height from the top
// is 0.3 of the viewport from the bottom.
bool DialogueToolkitPresenter::TryGetPanelTopViewportY(float& viewportY) const {
  viewportY = 0;
  if (!RootShown()) return false;
  const float treeHeight = _el.root->panel()->visualTree().resolvedStyle().height;
  if (!(treeHeight > 0)) return false;
  float top = 0;
  bool kept = false;
  for (const engine::VisualElement* e : {_el.panel, _el.portrait}) {
    if (!e || !Displayed(*e) || e->ClassListContains(HiddenClass)) continue;
    const engine::Rect r = e->worldBound();
    if (std::isnan(r.y) || !(r.height > 1) || !(r.width > 1)) continue;
    top = kept ? std::min(top, r.y) : r.y;
    kept = true;
  }
  if (!kept) return false;
  viewportY = 1 - std::clamp(top / treeHeight, 0.0f, 1.0f);
  return true;
}

}  // namespace kemu
