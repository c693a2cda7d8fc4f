#include "game/core/kemu_haptics.h"

#include "engine/base/log.h"
#include "engine/device/vibrator.h"
#include "engine/scene/time.h"
#include "game/core/kemu_accessibility.h"

#include <exception>

namespace kemu {
namespace {

struct EstadoHaptics {
  EstadoHaptics() { ultimoPatron.reserve(32); }  // every pattern's name fits: naming one allocates nothing
  std::string ultimoPatron;
  int conteo = 0;
  double ultimaVez = -10;  // real time since start of the last pattern; far back, so the first is never held
  // The vibrator taken at set-up. Used only while it is still the engine's
  // installed one, so a vibrator gone with its engine is never touched.
  engine::Vibrator* vibrador = nullptr;
  bool conAmplitudes = false;  // the vibrator takes amplitudes (API level 26 and up)
  bool intentado = false;      // the set-up was tried
  bool falloAvisado = false;   // a failed play was logged once
};

EstadoHaptics& Estado() {
  static EstadoHaptics estado;
  return estado;
}

// The vibrator held, while it is still the installed one.
engine::Vibrator* Vibrador() {
  EstadoHaptics& e = Estado();
  if (e.vibrador != nullptr && e.vibrador != engine::Vibration::Installed()) e.vibrador = nullptr;
  return e.vibrador;
}

void AvisarFalloUnaVez(const char* que) {
  EstadoHaptics& e = Estado();
  if (e.falloAvisado) return;
  e.falloAvisado = true;
  engine::Log::Warning(std::string("[Haptics] A pattern did not play (") + que +
                       "); important ones fall back to the default vibration.");
}

}  // namespace

void KemuHaptics::Toque() { Disparar("Toque", TToque, AToque, false, false); }
void KemuHaptics::Confirmacion(bool ignorarAjuste) {
  Disparar("Confirmacion", TConfirmacion, AConfirmacion, true, ignorarAjuste);
}
void KemuHaptics::PuedeInteractuar() { Disparar("PuedeInteractuar", TInteractuar, AInteractuar, true, false); }
void KemuHaptics::Llegada() { Disparar("Llegada", TLlegada, ALlegada, true, false); }
void KemuHaptics::Exito() { Disparar("Exito", TExito, AExito, true, false); }
void KemuHaptics::Celebracion() { Disparar("Celebracion", TCelebracion, ACelebracion, true, false); }
void KemuHaptics::Error() { Disparar("Error", TError, AError, true, false); }

void KemuHaptics::Disparar(std::string_view nombre, std::span<const std::int64_t> tiempos,
                           std::span<const int> intensidades, bool importante, bool ignorarAjuste) {
  if (!ignorarAjuste && !KemuAccessibility::VibracionActiva()) return;
  EstadoHaptics& e = Estado();
  const double ahora = engine::Time::realtimeSinceStartup();
  if (ahora - e.ultimaVez < kSeparacionMinima) return;
  e.ultimaVez = ahora;
  e.ultimoPatron = nombre;
  ++e.conteo;
  if (AndroidPatron(tiempos, intensidades, nombre) || !importante) return;
  try {
    engine::Vibration::Default(nombre);
  } catch (const std::exception&) {
    // A failing default vibration leaves the player without this one pattern; the game goes on.
  }
}

bool KemuHaptics::IniciarAndroid() {
  EstadoHaptics& e = Estado();
  if (Vibrador() != nullptr) return true;
  if (e.intentado) return false;
  e.intentado = true;
  try {
    engine::Vibrator* v = engine::Vibration::Current();
    if (v == nullptr || !v->HasVibrator()) {
      engine::Log::Info("[Haptics] The device offers no vibrator: important patterns use the default vibration.");
      return false;
    }
    e.conAmplitudes = v->HasAmplitudeControl();
    e.vibrador = v;
  } catch (const std::exception& ex) {
    e.vibrador = nullptr;
    engine::Log::Warning(std::string("[Haptics] The vibrator could not be set up: ") + ex.what() +
                         "; important patterns use the default vibration for this run.");
  }
  return e.vibrador != nullptr;
}

bool KemuHaptics::AndroidPatron(std::span<const std::int64_t> tiempos, std::span<const int> intensidades,
                                std::string_view nombre) {
  if (!IniciarAndroid()) return false;
  engine::Vibrator& v = *Vibrador();
  try {
    if (Estado().conAmplitudes) {
      v.VibrateWaveform(tiempos, intensidades, -1, nombre);
    } else {
      v.VibrateTimings(tiempos, -1, nombre);  // the same steps as off/on durations, at the device's one strength
    }
    return true;
  } catch (const std::exception& ex) {
    AvisarFalloUnaVez(ex.what());
    return false;
  }
}

const std::string& KemuHaptics::UltimoPatron() { return Estado().ultimoPatron; }
int KemuHaptics::Conteo() { return Estado().conteo; }

void KemuHaptics::ResetStatics() { Estado() = {}; }

}  // namespace kemu
