#pragma once
// The documents shown in one engine, for the event system (which hands
// clicks to the topmost one under a pointer) and for the frame's layout pass
// (after Update, before LateUpdate, in the physics phase), which first runs
// what their elements scheduled.

#include <vector>

#include "engine/base/math.h"
#include "engine/scene/engine.h"

namespace engine {

class UIDocument;
class VisualElement;

class ShownDocuments : public EngineModuleState {
 public:
  explicit ShownDocuments(Engine& engine);
  static ShownDocuments& For(Engine& engine);

  void Add(UIDocument* document);
  void Remove(UIDocument* document);
  // In the order they were shown.
  const std::vector<UIDocument*>& documents() const { return shown_; }

  struct Hit {
    UIDocument* document = nullptr;
    VisualElement* element = nullptr;
  };
  // The element under a screen point (pixels, origin bottom left) of the
  // topmost document: the higher sortingOrder first, and of equal ones the
  // last shown.
  Hit TopmostAt(Vector2 screenPoint) const;

 private:
  void LayOutAll();
  std::vector<UIDocument*> shown_;
  std::vector<UIDocument*> pass_;  // LayOutAll's copy of shown_
};

}  // namespace engine
