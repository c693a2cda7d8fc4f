#pragma once
// The surface a document is laid out on: its visual tree (the root every
// document's elements hang from), its size in panel units and the conversion
// from screen pixels. Panel units are screen pixels divided by the panel's
// scale, which matches the reference resolution's width (1080 wide by
// default) to the screen's; the screen's own size comes from the device.
//
// The visual tree fills the panel; it is never picked itself and takes no
// style from the sheets (its children do). Layout (styles, then boxes) runs
// only when something changed since the last one: a class, a text, an
// inline style, the children, the sheets or the screen size.

#include <memory>
#include <vector>

#include "engine/base/math.h"

namespace engine {

class Engine;
class VisualElement;
struct StyleSheet;

struct PanelSettings {
  Vector2 referenceResolution{1080, 1920};
};

class DocumentPanel {
 public:
  DocumentPanel(Engine& engine, PanelSettings settings);
  ~DocumentPanel();
  DocumentPanel(const DocumentPanel&) = delete;
  DocumentPanel& operator=(const DocumentPanel&) = delete;

  VisualElement& visualTree();
  // Screen pixels (origin top left, y down) to panel units.
  Vector2 ScreenToPanel(Vector2 screenTopLeft) const;
  // Screen pixels as the engine counts them (origin bottom left) to panel units.
  Vector2 ScreenPointToPanel(Vector2 screenBottomLeft) const;
  float scale() const;
  // The panel's size in panel units.
  Vector2 size() const;
  // The sheets every element is styled by, applied in order.
  void SetStyleSheets(std::vector<std::shared_ptr<const StyleSheet>> sheets);
  // Lays the tree out now for the current screen (the panel also does it
  // once per frame before anything reads it).
  void Layout();
  // Runs the due items its elements scheduled (a shown document's panel does
  // it once per frame, just before its layout pass).
  void RunScheduled();
  // The topmost shown, pickable element under a panel point; null when none.
  VisualElement* Pick(Vector2 panelPoint);
  // Delivers a click at a panel point to the element Pick finds:
  // trickle-down listeners from the root down to the target's parent, the
  // target's own listeners (trickle-down ones first), bubbling listeners
  // from its parent up, then clicked() of the nearest button, toggle,
  // drop-down field or radio button at or above the target. Elements that
  // are not enabled in the hierarchy hear nothing and a disabled button is
  // not clicked. StopPropagation ends the delivery after the listeners of
  // the element that called it, clicked() included. An element removed from
  // the tree by a listener ends it too. Returns whether an element was hit.
  bool DispatchClick(Vector2 panelPoint);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
