#pragma once
// The surface a document is laid out on: its visual tree (the root every
// document's elements hang from), its size in panel units and the conversion
// from screen pixels. Panel units are screen pixels divided by the panel's
// scale, which matches the reference resolution's width (1080 wide by
// default) to the screen's; the screen's own size comes from the device.

#include "engine/base/math.h"

namespace engine {

class Engine;
class VisualElement;

struct PanelSettings {
  Vector2 referenceResolution{1080, 1920};
};

class DocumentPanel {
 public:
  DocumentPanel(Engine& engine, PanelSettings settings);
  ~DocumentPanel();

  VisualElement& visualTree();
  // Screen pixels (origin top left, y down) to panel units.
  Vector2 ScreenToPanel(Vector2 screenTopLeft) const;
  float scale() const;
  // Lays the tree out now for the current screen (the panel also does it
  // once per frame before anything reads it).
  void Layout();
  // The topmost shown, pickable element under a panel point; null when none.
  VisualElement* Pick(Vector2 panelPoint);
  // Delivers a click at a panel point: trickle-down, target, bubbling, then
  // the target button's clicked().
  void DispatchClick(Vector2 panelPoint);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace engine
