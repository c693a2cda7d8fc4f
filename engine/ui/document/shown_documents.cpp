/*
 * Lists the shown documents in the order they were added, for hit tests and for one pass per
 * physics phase. The pointers are not owned, so a document has to be removed before it is
 * destroyed.
 */
#include "engine/ui/document/shown_documents.h"

#include <algorithm>

#include "engine/ui/document/ui_document.h"

namespace engine {

ShownDocuments::ShownDocuments(Engine& engine) {
  engine.AddPhaseHook(FramePhase::Physics, [this] { LayOutAll(); });
}

ShownDocuments& ShownDocuments::For(Engine& engine) { return engine.ModuleState<ShownDocuments>(); }

void ShownDocuments::Add(UIDocument* document) {
  if (std::find(shown_.begin(), shown_.end(), document) == shown_.end()) shown_.push_back(document);
}

void ShownDocuments::Remove(UIDocument* document) { std::erase(shown_, document); }

ShownDocuments::Hit ShownDocuments::TopmostAt(Vector2 screenPoint) const {
  Hit best;
  for (UIDocument* d : shown_) {
    // Only a lower order is skipped, so an equal one replaces the earlier hit. A document that is
    // not hit never becomes best and hides nothing below it.
    if (best.document && d->sortingOrder < best.document->sortingOrder) continue;
    if (VisualElement* e = d->PickAtScreen(screenPoint)) best = {d, e};
  }
  return best;
}

void ShownDocuments::LayOutAll() {
  // A copy, as a scheduled action may show or hide documents; kept between
  // frames so that a steady frame allocates nothing.
  pass_.assign(shown_.begin(), shown_.end());
  for (UIDocument* d : pass_) {
    // Checked before d is used, as an earlier document's action may have removed it.
    if (std::find(shown_.begin(), shown_.end(), d) == shown_.end()) continue;
    if (DocumentPanel* p = d->panel()) {
      p->RunScheduled();
      p->Layout();
    }
  }
}

}  // namespace engine
