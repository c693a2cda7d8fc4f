#pragma once
// A choice of one option from a list. The value is the chosen option's index,
// kept within the options (0 when there are none). A tap on the drop-down,
// while interactable, opens its list above everything else on its canvas,
// just below the drop-down: one button per option, `itemHeight` canvas units
// tall. A tap on an option chooses it and closes the list; a tap on the
// drop-down while the list is open closes it unchanged.
//
// onValueChanged is raised with the new index after every change, in the
// frame of the change; never when a set leaves the value as it was.

#include <string>
#include <vector>

#include "engine/base/event.h"
#include "engine/scene/ref.h"
#include "engine/ui/canvas/selectable.h"

namespace engine {

class Text;

class Dropdown : public Selectable {
 public:
  std::vector<std::string> options;
  Ref<Text> captionText;  // shows the chosen option
  float itemHeight = 0;   // 0: the drop-down's own height
  Event<int> onValueChanged;

  int value() const { return value_; }
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  // Re-applies the value to changed options and shows the chosen one.
  void RefreshShownValue();

  // The open list (its items are its children, in option order); null while closed.
  GameObject* list() const { return list_.get(); }
  bool isExpanded() const { return list() != nullptr; }
  void Show();
  void Hide();

  bool OnPointerClick(Vector2 screenPoint) override;

 protected:
  void OnDisable() override { Hide(); }

 private:
  int Clamped(int index) const;
  void AddItem(GameObject& list, int index, float height);

  int value_ = 0;
  Ref<GameObject> list_;
};

}  // namespace engine
