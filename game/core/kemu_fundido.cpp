#include "game/core/kemu_fundido.h"

#include <algorithm>

#include "engine/base/math.h"
#include "engine/ui/canvas/canvas_group.h"
#include "game/core/kemu_frame_estable.h"

namespace kemu {

engine::Routine KemuFundido::Grupo(engine::Ref<engine::CanvasGroup> grupo, float destino, float duracion) {
  engine::CanvasGroup* g = grupo.get();
  if (!g) co_return;
  g->blocksRaycasts = true;
  const float inicio = g->alpha;
  const float total = std::max(duracion, 0.01f);
  // Summing capped steps in float can land a hair under the total; that hair
  // must not cost a whole extra frame.
  const float casiTotal = total - 1e-5f;
  float t = 0;
  while (t < casiTotal) {
    t += KemuFrameEstable::Dt();
    const float s = engine::SmoothStep01(engine::Clamp01(t / total));
    engine::CanvasGroup* vivo = grupo.get();
    if (!vivo) co_return;
    vivo->alpha = inicio + (destino - inicio) * s;
    co_await engine::NextFrame{};
  }
  g = grupo.get();
  if (!g) co_return;
  g->alpha = destino;
  if (destino <= 0) g->blocksRaycasts = false;
}

}  // namespace kemu
