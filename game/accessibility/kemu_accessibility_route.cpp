// The route's haptics: the listeners on the route manager's and the guide's
// events, and the can-interact pattern on coming near the current building.
//
// The pattern fires once per approach. It is re-armed only once the player has
// gone a quarter beyond the interaction distance, and beyond the entrance
// distance too where the door counts: a building without a door (its entrance
// distance undetermined) or a manager with the door rule off re-arms on the
// edge alone, or the haptic would never come back there.

#include "game/accessibility/kemu_accessibility_runtime.h"

#include "game/core/kemu_haptics.h"
#include "game/routes/route_building_instance.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_manager.h"

namespace kemu {
namespace {

constexpr float kMargenRearme = 1.25f;  // how far beyond each distance re-arms the pattern

}  // namespace

void KemuAccessibilityRuntime::VigilarRuta() {
  RouteManager* rm = RouteManager::Instance();
  if (rm == nullptr) {
    SoltarRuta();  // a guide that outlives its manager is not heard twice when hooked again
    _rm.Reset();
    _rg.Reset();
    _instProx.Reset();
    return;
  }
  if (_rm.get() != rm) EngancharRuta(*rm);
  if (!_rg)
    if (RouteGuideManager* rg = RouteGuideManager::Find()) EngancharGuia(*rg);

  RouteBuildingInstance* inst =
      rm->HasActiveRoute() && !rm->IsRouteCompleted() ? rm->CurrentBuildingInstance() : nullptr;
  if (inst == nullptr || inst->IsVisited) {
    _instProx.Reset();
    return;
  }
  const float d = rm->DistanciaAlEdificioMetros(inst);
  const bool cerca = d >= 0 && rm->EstaCercaParaInteractuar(inst);
  if (_instProx.get() != inst) {
    // A building the route has just turned to: where the player already
    // stands is no approach.
    _instProx = inst;
    _estabaCerca = cerca;
    return;
  }
  if (cerca && !_estabaCerca) {
    _estabaCerca = true;
    KemuHaptics::PuedeInteractuar();
  } else if (!cerca && _estabaCerca && SeAlejo(*rm, *inst, d)) {
    _estabaCerca = false;
  }
}

bool KemuAccessibilityRuntime::SeAlejo(RouteManager& rm, const RouteBuildingInstance& inst, float d) const {
  if (!(d > kMargenRearme * rm.LimiteInteraccionMetros(&inst))) return false;
  if (rm.distanciaEntradaMetros <= 0) return true;  // the door does not make the player near
  const float puerta = rm.DistanciaALaEntradaMetros(&inst);
  return puerta < 0 || puerta > kMargenRearme * rm.distanciaEntradaMetros;
}

// The listeners hold the runtime weakly: a runtime gone before the manager
// leaves nothing behind that calls into it.
void KemuAccessibilityRuntime::EngancharRuta(RouteManager& rm) {
  // The manager hooked before ended with its scene, listeners and all.
  _rm = &rm;
  _instProx.Reset();
  const engine::Ref<KemuAccessibilityRuntime> self(this);
  _escuchaVisita = rm.OnBuildingVisited.Subscribe(
      [self](const RouteDefinitionRef& ruta, const BuildingDefinitionRef& edificio, int visitados, int total) {
        if (KemuAccessibilityRuntime* r = self.get()) r->AlVisitar(ruta, edificio, visitados, total);
      });
  _escuchaCompletada = rm.OnRouteCompleted.Subscribe([self](const RouteDefinitionRef& ruta) {
    if (KemuAccessibilityRuntime* r = self.get()) r->AlCompletarRuta(ruta);
  });
}

void KemuAccessibilityRuntime::EngancharGuia(RouteGuideManager& rg) {
  _rg = &rg;
  const engine::Ref<KemuAccessibilityRuntime> self(this);
  _escuchaLlegada = rg.OnRouteReachedTarget.Subscribe([self] {
    if (KemuAccessibilityRuntime* r = self.get()) r->AlLlegar();
  });
}

void KemuAccessibilityRuntime::SoltarRuta() {
  if (RouteManager* rm = _rm.get()) {
    rm->OnBuildingVisited.Unsubscribe(_escuchaVisita);
    rm->OnRouteCompleted.Unsubscribe(_escuchaCompletada);
  }
  if (RouteGuideManager* rg = _rg.get()) rg->OnRouteReachedTarget.Unsubscribe(_escuchaLlegada);
}

}  // namespace kemu
