/*
 * Keeps a chosen index within the options and builds, on demand, a list of buttons for choosing
 * another. Show creates the list object and has AddItem fill it; a click on an item comes back
 * through SetValue and then Hide. list_ doubles as the open/closed state, so there is no separate
 * flag to keep in step.
 */
#include "engine/ui/canvas/dropdown.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/button.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"

namespace engine {

int Dropdown::Clamped(int index) const {
  const int last = static_cast<int>(options.size()) - 1;
  // The empty case is split off because std::clamp needs its upper bound to be no lower than its
  // lower one. With three options, 7 becomes 2 and -1 becomes 0.
  return last < 0 ? 0 : std::clamp(index, 0, last);
}

void Dropdown::SetValue(int index) {
  const int before = value_;
  SetValueWithoutNotify(index);
  // Compared after clamping: with three options and value 2, SetValue(9) raises nothing.
  if (value_ != before) onValueChanged.InvokeIsolated("[Dropdown]", value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
  value_ = Clamped(index);
  if (Text* caption = captionText.get()) caption->text = options.empty() ? std::string() : options[value_];
}

void Dropdown::RefreshShownValue() { SetValueWithoutNotify(value_); }

bool Dropdown::OnPointerClick(Vector2 /*screenPoint*/) {
  if (!IsInteractable()) return false;
  if (isExpanded())
    Hide();
  else
    Show();
  return true;
}

void Dropdown::Show() {
  const auto* own = gameObject().GetComponent<RectTransform>();
  if (isExpanded() || !own) return;
  // Last child of the root canvas, so that it is drawn and hit above the rest.
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  Transform& parent = canvas ? canvas->rootCanvas()->transform() : transform();
  GameObject* list = gameObject().engine().CreateObject(name() + " List", &parent);
  const Rect at = own->CanvasRect();
  const float height = itemHeight > 0 ? itemHeight : at.height;
  auto* rt = list->AddComponent<RectTransform>();
  // Anchored at the parent's lower left corner with the pivot at the list's own upper left, so the
  // list hangs down from the drop-down's lower edge.
  rt->SetAnchors({0, 0}, {0, 0});
  rt->pivot = {0, 1};
  rt->anchoredPosition = {at.x, at.y};
  rt->sizeDelta = {at.width, height * static_cast<float>(options.size())};
  list->AddComponent<Image>();  // takes the taps between items
  for (int i = 0; i < static_cast<int>(options.size()); ++i) AddItem(*list, i, height);
  list_ = list;
}

void Dropdown::AddItem(GameObject& list, int index, float height) {
  const std::string& label = options[static_cast<std::size_t>(index)];
  GameObject* item = gameObject().engine().CreateObject("Item " + std::to_string(index) + ": " + label, &list.transform());
  auto* rt = item->AddComponent<RectTransform>();
  rt->SetAnchors({0, 1}, {1, 1});
  rt->pivot = {0.5f, 1};
  // Measured down from the list's top edge: at height 30, item 2 starts at -60. The width comes
  // from the stretched anchors, hence the zero in sizeDelta.
  rt->anchoredPosition = {0, -height * static_cast<float>(index)};
  rt->sizeDelta = {0, height};
  auto* button = item->AddComponent<Button>();
  button->targetGraphic = item->AddComponent<Image>();
  // Holds a Ref instead of a bare pointer, since the list sits under the canvas and the drop-down
  // may be gone when an item is clicked.
  button->onClick.Subscribe([self = Ref<Dropdown>(this), index] {
    if (Dropdown* d = self.get()) {
      d->SetValue(index);
      d->Hide();
    }
  });
  GameObject* text = gameObject().engine().CreateObject("Label", &item->transform());
  text->AddComponent<RectTransform>()->StretchToParent();
  auto* shown = text->AddComponent<Text>();
  shown->text = label;
  shown->raycastTarget = false;
}

void Dropdown::Hide() {
  if (GameObject* list = list_.get()) gameObject().engine().Destroy(list);
  // Reset here so that isExpanded() turns false at once, whenever the destruction takes effect.
  list_.Reset();
}

}  // namespace engine
