/*
 * Drives the accessibility passes from one persistent component: Update compares unscaled time
 * with three due times and runs whichever passes are due. Crear makes the object and Awake claims
 * the singleton slot; an instance that loses the claim sets duplicado_, which turns its Update and
 * OnDestroy into no-ops. The handlers at the end only turn button and route events into haptics.
 */
#include "game/accessibility/kemu_accessibility_runtime.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "game/core/kemu_haptics.h"
#include "game/core/scene_singleton.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_manager.h"
#include "game/ui/kemu_texto_uitk.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<KemuAccessibilityRuntime>;

// Whether a pass due at `proximo` runs at `ahora`; when it does, the next one
// is `intervalo` later.
bool Toca(double& proximo, double ahora, double intervalo) {
  // The next due time counts from `ahora`, not from the old due time, so a long frame gives one
  // late pass and no burst: due at 1.0, run at 1.7 with interval 0.5, next at 2.2.
  if (ahora < proximo) return false;
  proximo = ahora + intervalo;
  return true;
}

}  // namespace

KemuAccessibilityRuntime* KemuAccessibilityRuntime::Instance() { return Singleton::Instance(); }

void KemuAccessibilityRuntime::Crear() {
  if (Instance() != nullptr) return;
  engine::Engine& e = engine::Engine::Current();
  engine::GameObject* obj = e.CreateObject(NombreObjeto);
  e.DontDestroyOnLoad(obj);
  obj->AddComponent<KemuAccessibilityRuntime>();
}

void KemuAccessibilityRuntime::Awake() {
  if (!Singleton::Claim(*this, SecondInstance::DestroysItsObject)) {
    duplicado_ = true;
    engine::Log::Warning("[KemuAccessibilityRuntime] A second runtime in '" + gameObject().name() +
                         "' removes its object; the live one stays.");
  }
}

void KemuAccessibilityRuntime::OnDestroy() {
  // A duplicate holds no slot and its Update ran no pass, so it has nothing to release.
  if (duplicado_) return;
  SoltarRuta();
  Singleton::Release(*this);
}

void KemuAccessibilityRuntime::Update() {
  if (duplicado_) return;  // its object goes at the end of the frame
  const double ahora = engine::Time::unscaledTime();
  if (Toca(_proximoTexto, ahora, kIntervaloTexto)) KemuTextoUITK::Procesar(gameObject().engine());
  if (Toca(_proximoControles, ahora, std::max(intervaloControles, kIntervaloMinimo))) ProcesarControles();
  if (Toca(_proximaRuta, ahora, std::max(intervaloRuta, kIntervaloMinimo))) VigilarRuta();
}

void KemuAccessibilityRuntime::AlTocarBoton() { KemuHaptics::Toque(); }
void KemuAccessibilityRuntime::AlLlegar() { KemuHaptics::Llegada(); }
void KemuAccessibilityRuntime::AlVisitar(const RouteDefinitionRef&, const BuildingDefinitionRef&, int, int) {
  KemuHaptics::Exito();
}
void KemuAccessibilityRuntime::AlCompletarRuta(const RouteDefinitionRef&) { KemuHaptics::Celebracion(); }

}  // namespace kemu
