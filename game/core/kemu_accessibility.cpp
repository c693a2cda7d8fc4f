/*
 * Reads and writes the accessibility choices straight through the preference store, so no copy of
 * them is held here. Each setter compares with the stored value, then writes, saves and raises
 * OnCambio. The only cached state is the system's reduced-motion answer, which counts while the
 * player has made no choice.
 */
#include "game/core/kemu_accessibility.h"

#include "engine/device/device_info.h"
#include "engine/scene/time.h"
#include "engine/store/preference_store.h"
#include "game/core/kemu_haptics.h"

namespace kemu {
namespace {

// These numbers are what the preference file holds, so changing one would alter the meaning of
// choices already saved.
constexpr int kSeguirSistema = 0, kReducir = 1, kNoReducir = 2;

struct EstadoAccesibilidad {
  // Zero lets the first query read the system at once.
  double proximaLecturaSistema = 0;  // real time since start-up before which the system is not read again
  bool sistemaReduce = false;        // the cached system answer
};

EstadoAccesibilidad& Estado() {
  static EstadoAccesibilidad estado;
  return estado;
}

int ValorMovimiento() { return engine::Prefs::GetInt(KemuAccessibility::kClaveMovimiento, kSeguirSistema); }

void GuardarYAvisar() {
  engine::Prefs::Save();  // a failed save is logged by the store; the choice still holds for this run
  KemuAccessibility::OnCambio().InvokeIsolated("[Accesibilidad] OnCambio");
}

}  // namespace

bool KemuAccessibility::VibracionActiva() { return engine::Prefs::GetInt(kClaveVibracion, 1) == 1; }

void KemuAccessibility::SetVibracionActiva(bool activa) {
  if (VibracionActiva() == activa) return;
  engine::Prefs::SetInt(kClaveVibracion, activa ? 1 : 0);
  GuardarYAvisar();
  // Comes after the save, so the new setting is already in force when the pattern is fired.
  if (activa) KemuHaptics::Confirmacion(true);
}

bool KemuAccessibility::ReducirMovimiento() {
  switch (ValorMovimiento()) {
    case kReducir:
      return true;
    case kNoReducir:
      return false;
    // Covers 0 and also an unexpected stored number such as 7.
    default:
      return SistemaPideReducirMovimiento();
  }
}

void KemuAccessibility::SetReducirMovimiento(bool reducir) {
  const int valor = reducir ? kReducir : kNoReducir;
  // Compares the stored choice, not the effective result: if the system already asks for less
  // motion and the key holds 0, choosing true still stores 1.
  if (ValorMovimiento() == valor) return;
  engine::Prefs::SetInt(kClaveMovimiento, valor);
  GuardarYAvisar();
}

bool KemuAccessibility::ReducirMovimientoElegido() { return ValorMovimiento() == kReducir; }

bool KemuAccessibility::SistemaPideReducirMovimiento() {
  EstadoAccesibilidad& e = Estado();
  const double ahora = engine::Time::realtimeSinceStartup();
  if (ahora < e.proximaLecturaSistema) return e.sistemaReduce;
  // The wait is set whatever the read returns, so a failure is not retried on the next call. A
  // read at 12 s holds until 17 s.
  e.proximaLecturaSistema = ahora + kIntervaloLecturaSistema;
  e.sistemaReduce = engine::Device::Get().ReadSystemReducesMotion().value_or(false);
  return e.sistemaReduce;
}

float KemuAccessibility::PixelsPorDp() {
  const float dpi = engine::Device::Get().dotsPerInch();
  // A 420 dpi screen gives 2.625, the same as the fallback. Without the check, a report of 0 would
  // shrink touch targets to nothing.
  return dpi > 0 ? dpi / 160.0f : kPixelsPorDpSinDensidad;
}

bool KemuAccessibility::TextoGrande() { return engine::Prefs::GetInt(kClaveTextoGrande, 0) == 1; }

void KemuAccessibility::SetTextoGrande(bool grande) {
  if (TextoGrande() == grande) return;
  engine::Prefs::SetInt(kClaveTextoGrande, grande ? 1 : 0);
  GuardarYAvisar();
}

engine::Event<>& KemuAccessibility::OnCambio() {
  static engine::Event<> ev;
  return ev;
}

void KemuAccessibility::ResetStatics() {
  Estado() = {};
  OnCambio().Clear();
}

}  // namespace kemu
