/*
 * Turns a root object into a screen by adding three components, and returns the canvas for further
 * set-up. It does not look for components already there, so call it once per root.
 */
#include "game/core/kemu_overlay_canvas.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/rect_transform.h"

namespace kemu {

engine::Canvas* KemuOverlayCanvas::Agregar(engine::GameObject& raiz, int orden, engine::Vector2 resolucionReferencia) {
  auto* canvas = raiz.AddComponent<engine::Canvas>();
  canvas->sortingOrder = orden;
  canvas->receivesPointerHits = true;
  auto* scaler = raiz.AddComponent<engine::CanvasScaler>();
  scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = resolucionReferencia;
  scaler->matchWidthOrHeight = 0.5f;
  raiz.AddComponent<engine::RectTransform>();
  return canvas;
}

}  // namespace kemu
