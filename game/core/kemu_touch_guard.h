#pragma once
// Filters ghost touches: some phones keep reporting a touch after the finger
// has left. A touch that has not changed for long is taken for one: after
// segundosQuieto when another touch began since it last changed, after
// segundosQuietoSolo even alone. Only the surviving touches reach the map view,
// through its replaceable touch-count and input-position hooks.
//
// The filter runs once per frame: in the guard's own update, which comes
// before every other component's, or earlier when a hook or read-out asks
// first. Non-finite positions never reach the map view; the last good
// position is repeated instead.

#include <cstdint>
#include <map>
#include <vector>

#include "engine/base/math.h"
#include "engine/input/input.h"
#include "engine/scene/component.h"

namespace kemu {

class KemuTouchGuard : public engine::Component {
 public:
  struct Estado {
    engine::Vector2 pos;                                  // pixels
    engine::TouchPhase fase = engine::TouchPhase::Began;  // phase last recorded
    double ultimoCambio = 0;                              // unscaled seconds of the last real change
    double inicio = 0;                                    // unscaled seconds when first seen
  };

  // Un toque que no cambia desde hace este tiempo, y despues del cual empezo
  // otro toque, se ignora (fantasma).
  float segundosQuieto = 1.5f;
  // Un toque que no cambia NADA desde hace este tiempo se ignora aunque este
  // solo (nadie deja un dedo inmovil tanto tiempo).
  float segundosQuietoSolo = 8.0f;

  // Start hook (after the first scene has loaded): creates the persistent
  // "KemuTouchGuard" object unless a guard exists.
  static void Crear();
  static KemuTouchGuard* instance();

  static bool HayTouch();
  // Real fingers down: surviving touches in progress; without a guard, the
  // raw pressed touchscreen slots (0 without a touchscreen).
  static int DedosReales();
  // Frame movement of the first surviving touch in progress (pixels).
  static engine::Vector2 DeltaPrimerDedo();

  // Installed as the map view's hooks while the guard is enabled.
  int HookTouchCount();
  engine::Vector2 HookInputPosition();

  int executionOrder() const override { return -10000; }
  // The touches that survived this frame's filter, in the device's order.
  const std::vector<engine::Touch>& vivos();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Calcular();
  bool EsFantasma(const engine::Touch& t, double now, double inicioMasReciente) const;
  static bool Finito(engine::Vector2 p);
  static engine::Vector2 Sano(engine::Vector2 p, engine::Vector2 respaldo);

  std::map<int, Estado> estados;
  std::vector<engine::Touch> vivos_;
  std::vector<int> borrar;
  std::int64_t frameCalculado = -1;
  engine::Vector2 ultimaPosicion;
};

}  // namespace kemu
