#pragma once
// The player's accessibility settings, kept in the preference store. Reduced
// motion follows the system's animation setting until the player chooses.
//
//   "kemu_a11y_vibracion" (int, default 1): 1 haptics on, any other value off.
//   "kemu_a11y_texto_grande" (int, default 0): 1 large text.
//   "kemu_a11y_movimiento" (int, default 0): 0 follow the system, 1 reduce,
//   2 do not reduce.
//
// The system's answer is read at most once every 5 s of real time, failures
// included (a failed read counts as "do not reduce").

#include "engine/base/event.h"

namespace kemu {

class KemuAccessibility {
 public:
  static bool VibracionActiva();
  // An unchanged value writes nothing and raises nothing. Switching on fires
  // the confirmation pattern past the setting, so the player feels the change.
  static void SetVibracionActiva(bool activa);

  static bool ReducirMovimiento();
  // Stores 1 or 2 (never 0: once chosen, the system no longer counts); an
  // unchanged value writes nothing and raises nothing.
  static void SetReducirMovimiento(bool reducir);
  // True only when the player chose to reduce motion (the key holds 1).
  static bool ReducirMovimientoElegido();
  static bool SistemaPideReducirMovimiento();

  // The screen's dots per inch over 160; 2.625 when the screen reports none.
  static float PixelsPorDp();
  // The smallest comfortable touch target: 48 dp in pixels.
  static float AreaTactilMinimaPx() { return kAreaTactilMinimaDp * PixelsPorDp(); }
  static constexpr float kAreaTactilMinimaDp = 48;
  static constexpr float kPixelsPorDpSinDensidad = 2.625f;

  // Large text: an unchanged value writes nothing and raises nothing.
  static bool TextoGrande();
  static void SetTextoGrande(bool grande);
  static constexpr const char* kClaveTextoGrande = "kemu_a11y_texto_grande";

  // Raised after a setting changed and was saved.
  static engine::Event<>& OnCambio();

  // Start hook (subsystem registration): the cached system answer and the
  // listeners of OnCambio forgotten.
  static void ResetStatics();

  static constexpr const char* kClaveVibracion = "kemu_a11y_vibracion";
  static constexpr const char* kClaveMovimiento = "kemu_a11y_movimiento";
  static constexpr double kIntervaloLecturaSistema = 5.0;
};

}  // namespace kemu
