/*
 * Carries the large-text accessibility setting over to the shown documents as a style class.
 * Procesar finds each document's named element and passes it to Aplicar, which also accepts the
 * null of a failed search.
 */
#include "game/ui/kemu_texto_uitk.h"

#include "engine/ui/document/shown_documents.h"
#include "engine/ui/document/ui_document.h"
#include "engine/ui/document/visual_element.h"
#include "game/core/kemu_accessibility.h"

namespace kemu {

void KemuTextoUITK::Procesar(engine::Engine& engine) {
  auto* shown = engine.FindModuleState<engine::ShownDocuments>();
  if (shown == nullptr) return;
  // Nothing here shows or hides documents, so the list holds still.
  for (engine::UIDocument* d : shown->documents())
    if (engine::VisualElement* root = d->rootVisualElement()) Aplicar(root->Q(kNombreRaiz));
}

void KemuTextoUITK::Aplicar(engine::VisualElement* raiz) {
  if (raiz == nullptr) return;
  const bool grande = KemuAccessibility::TextoGrande();
  // The class list is touched only on a difference, so repeated calls change nothing.
  if (raiz->ClassListContains(kClaseTextoGrande) != grande) raiz->EnableInClassList(kClaseTextoGrande, grande);
}

}  // namespace kemu
