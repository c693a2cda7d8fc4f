// The service zone: test with hysteresis, the out-of-zone state and notice,
// and the external map link offered instead of guidance.
#include "engine/base/log.h"
#include "engine/device/url_opener.h"
#include "game/core/ui_strings.h"
#include "game/routes/route_guide_manager.h"

namespace kemu {
namespace {

constexpr double kZoneCheckIntervalSec = 1;

std::string Km(float km) { return InvariantFixed(km, 0); }

}  // namespace

bool RouteGuideManager::EnZonaDeServicio(float& kmAlCentro, bool& sinGps) {
  kmAlCentro = 0;
  sinGps = false;
  if (!settings.zone.limitarAZonaDeServicio) return true;
  double lat = 0, lon = 0;
  if (!TryGetRawGpsGeo(lat, lon) && !TryGetPlayerGeo(lat, lon)) {
    sinGps = true;
    return true;
  }
  kmAlCentro = HaversineMeters(lat, lon, settings.zone.zonaCentroLat, settings.zone.zonaCentroLon) / 1000.0f;
  // Leaving takes the radius plus the margin, coming back the radius minus it.
  const float h = fueraDeZona ? -settings.zone.zonaHisteresisKm : settings.zone.zonaHisteresisKm;
  return kmAlCentro <= settings.zone.zonaRadioKm + h;
}

bool RouteGuideManager::RevisarZonaDeServicio() {
  if (!settings.zone.limitarAZonaDeServicio) {
    if (fueraDeZona) SalirDeFueraDeZona();
    return true;
  }
  const double now = Now();
  if (now >= proximaRevisionZona) {
    proximaRevisionZona = now + kZoneCheckIntervalSec;
    float km = 0;
    bool sinGps = false;
    const bool dentro = EnZonaDeServicio(km, sinGps);
    if (!sinGps && dentro && fueraDeZona) {
      SalirDeFueraDeZona();
    } else if (!sinGps && !dentro && !fueraDeZona) {
      EntrarFueraDeZona(km);
    }
  }
  return !fueraDeZona;
}

bool RouteGuideManager::BloqueadoPorZona() {
  if (!settings.zone.limitarAZonaDeServicio) return false;
  float km = 0;
  bool sinGps = false;
  if (EnZonaDeServicio(km, sinGps) || sinGps) return false;
  if (IsRouteActive) EntrarFueraDeZona(km);
  return true;
}

void RouteGuideManager::EntrarFueraDeZona(float km) {
  const bool yaFuera = fueraDeZona;
  fueraDeZona = true;
  ors.Stop();
  routeGeoPoints = {};
  failover.OnRouteHiddenByZone();
  DrawRoute({});
  SetVisible(false);
  baseErrorDetail = UIStrings::Format("ruta.fuera_zona_mensaje", {Km(km)});
  if (!yaFuera) OnZonaDeServicioCambio.InvokeIsolated("[RouteGuideManager] OnZonaDeServicioCambio", false);
  if (!avisoZonaMostrado) MostrarAvisoFueraDeZona(km);
}

void RouteGuideManager::SalirDeFueraDeZona() {
  fueraDeZona = false;
  avisoZonaMostrado = false;
  // A copy keeps the handle alive while its onClosed forgets it.
  if (std::shared_ptr<KemuModalKit::Handle> aviso = avisoZona) aviso->Close();
  avisoZona.reset();
  OnZonaDeServicioCambio.InvokeIsolated("[RouteGuideManager] OnZonaDeServicioCambio", true);
  if (!IsRouteActive) return;
  SetVisible(true);
  RequestRoute();
}

void RouteGuideManager::MostrarAvisoFueraDeZona(float kmAlCentro) {
  avisoZonaMostrado = true;
  if (avisoZona && avisoZona->Root()) return;
  const engine::Ref<RouteGuideManager> self(this);
  KemuModalKit::Options o;
  o.title = UIStrings::Get("ruta.fuera_zona_titulo");
  o.message = UIStrings::Format("ruta.fuera_zona_mensaje", {Km(kmAlCentro)});
  o.primaryLabel = UIStrings::Get("ruta.fuera_zona_maps");
  o.onPrimary = [self](const std::string&) {
    if (RouteGuideManager* g = self.get()) g->AbrirGoogleMapsAlDestino();
  };
  o.secondaryLabel = UIStrings::Get("comun.entendido");
  o.onClosed = [self] {
    if (RouteGuideManager* g = self.get()) g->avisoZona.reset();
  };
  avisoZona = KemuModalKit::Show(o);
}

void RouteGuideManager::AbrirGoogleMapsAlDestino() {
  const double lat = hasTargetGeo ? targetLat : settings.zone.zonaCentroLat;
  const double lon = hasTargetGeo ? targetLon : settings.zone.zonaCentroLon;
  const std::string lat6 = InvariantFixed(lat, 6), lon6 = InvariantFixed(lon, 6);
  if (lat6.empty() || lon6.empty()) {
    engine::Log::Warning("[RouteGuideManager] El destino no tiene coordenadas validas; no se abre el mapa externo.");
    return;
  }
  engine::Browser::Open(settings.zone.direccionesBaseUrl + lat6 + "," + lon6 + "&travelmode=driving");
}

}  // namespace kemu
