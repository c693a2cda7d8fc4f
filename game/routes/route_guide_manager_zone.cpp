// The service zone as the guide applies it: the route cleared and hidden
// outside, guidance resumed inside, the notice and the external map link.
#include "game/routes/route_guide_manager.h"

namespace kemu {

// The raw fix comes before the avatar, the reverse of PlayerGeo, so the zone is judged by where
// the device is whenever that is known.
std::optional<GeoPoint> RouteGuideManager::ZonePosition() {
  if (std::optional<GeoPoint> raw = RawGpsGeo()) return raw;
  return PlayerGeo();
}

bool RouteGuideManager::EnZonaDeServicio(float& kmAlCentro, bool& sinGps) {
  const ServiceZone::Prueba p = zone_.EnZonaDeServicio(ZonePosition());
  kmAlCentro = p.kmAlCentro;
  sinGps = p.sinGps;
  return p.dentro;
}

// The names refer to the out-of-zone state: Salir means the player is back inside, Entrar that
// they have gone out. The result is read after the switch, so it includes the change just applied.
bool RouteGuideManager::RevisarZonaDeServicio() {
  float km = 0;
  switch (zone_.Revisar(Now(), ZonePosition(), km)) {
    case ServiceZone::Cambio::Salir:
      SalirDeFueraDeZona();
      break;
    case ServiceZone::Cambio::Entrar:
      EntrarFueraDeZona(km);
      break;
    case ServiceZone::Cambio::Ninguno:
      break;
  }
  return !zone_.FueraDeZona();
}

// Outside the zone the answer is true even with no active route; only an active one has to be
// cleared and hidden.
bool RouteGuideManager::BloqueadoPorZona() {
  const std::optional<float> km = zone_.Bloqueo(ZonePosition());
  if (!km) return false;
  if (isRouteActive_) EntrarFueraDeZona(*km);
  return true;
}

void RouteGuideManager::EntrarFueraDeZona(float km) {
  const bool cambio = zone_.Entrar();
  ors_.Stop();
  follow_.ClearRoute();
  failover_.OnRouteHiddenByZone();
  DrawRoute({});
  SetVisible(false);
  baseErrorDetail_ = ServiceZone::MensajeFueraDeZona(km);
  // The clearing above is repeated on every call, but listeners hear only of a real change.
  if (cambio) OnZonaDeServicioCambio.InvokeIsolated("[RouteGuideManager] OnZonaDeServicioCambio", false);
  zone_.AvisarUnaVez(km, AbrirMapaCallback());
}

void RouteGuideManager::SalirDeFueraDeZona() {
  // The state changes before the listeners and the new request run, so both already find the guide
  // inside the zone.
  zone_.Salir();
  OnZonaDeServicioCambio.InvokeIsolated("[RouteGuideManager] OnZonaDeServicioCambio", true);
  if (!isRouteActive_) return;
  SetVisible(true);
  RequestRoute();
}

std::function<void()> RouteGuideManager::AbrirMapaCallback() {
  // Holds a Ref instead of a bare pointer and resolves it when the callback runs, which does
  // nothing if the guide is gone by then.
  return [self = engine::Ref<RouteGuideManager>(this)] {
    if (RouteGuideManager* g = self.get()) g->AbrirGoogleMapsAlDestino();
  };
}

void RouteGuideManager::MostrarAvisoFueraDeZona(float kmAlCentro) {
  zone_.MostrarAviso(kmAlCentro, AbrirMapaCallback());
}

void RouteGuideManager::AbrirGoogleMapsAlDestino() { zone_.AbrirMapaExterno(TargetGeo()); }

}  // namespace kemu
