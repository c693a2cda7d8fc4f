/*
 * Builds the fade overlay on the runner's own object and runs fades on its canvas group.
 * ConstruirOverlay has to come before any Fundido, because it sets the group that the fade works
 * on.
 */
#include "game/minigames/minigame_transition_runner.h"

#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "game/core/kemu_frame_estable.h"
#include "game/core/kemu_fundido.h"
#include "game/core/kemu_overlay_canvas.h"
#include "game/minigames/minigame_transition.h"

namespace kemu {

void MinigameTransitionRunner::ConstruirOverlay() {
  engine::GameObject& raiz = gameObject();
  KemuOverlayCanvas::Agregar(raiz, MinigameTransition::OrdenCanvas, MinigameTransition::ResolucionReferencia);
  auto* grupo = raiz.AddComponent<engine::CanvasGroup>();
  grupo->alpha = 0;
  grupo->blocksRaycasts = false;
  grupo->interactable = false;
  _grupo = grupo;

  // The image is a child stretched over the canvas and its own colour is fully opaque, so the
  // group's alpha alone decides how much shows.
  engine::GameObject* fundido = raiz.engine().CreateObject(MinigameTransition::NombreFundido, &raiz.transform());
  fundido->AddComponent<engine::RectTransform>()->StretchToParent();
  auto* img = fundido->AddComponent<engine::Image>();
  img->color = MinigameTransition::ColorFundido;
  img->raycastTarget = true;  // what the group's blocking catches taps with
}

engine::Routine MinigameTransitionRunner::Fundido(float destino, bool esperarFramesEstables) {
  // The wait comes before the fade, so the overlay holds its present alpha meanwhile and an opaque
  // one goes on hiding the screen.
  if (esperarFramesEstables) co_await KemuFrameEstable::Esperar();
  co_await KemuFundido::Grupo(_grupo, destino, MinigameTransition::DuracionFundido);
}

}  // namespace kemu
