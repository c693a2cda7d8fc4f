#pragma once
// Global soft-keyboard dismissal: one persistent object, made before the first
// scene loads, that runs before the components of default order so that its
// verdict on the Back key is ready for back navigation in the same frame.

#include <cstdint>

#include "engine/scene/component.h"

namespace kemu {

class KemuKeyboardDismiss : public engine::Component {
 public:
  static constexpr const char* NombreObjeto = "KemuKeyboardDismiss";
  static constexpr int OrdenEjecucion = -1000;

  // Start hook (before the first scene loads): forgets the stored instance and
  // always makes a fresh object, so a stale instance never stands in for it.
  static void Arrancar();
  static KemuKeyboardDismiss* Instancia();

  int executionOrder() const override { return OrdenEjecucion; }

  // This frame's back press went to closing the soft keyboard, so back
  // navigation leaves it alone. False without a live instance. Closing the
  // keyboard on Back is not built yet, so nothing marks it but tests.
  static bool AtrasEsParaElTeclado();
  // Records that this frame's back press closed the soft keyboard.
  void MarcarAtrasParaElTeclado();

 private:
  std::int64_t atrasParaElTecladoEnFrame_ = -1;  // frame of the last back press it took
};

}  // namespace kemu
