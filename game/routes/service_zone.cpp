/*
 * Tests a position against a circle around a centre and keeps an inside/outside flag, which the
 * test itself reads to pick its threshold. Revisar only reports a crossing; the flag moves when
 * the caller answers with Entrar or Salir, so an unanswered report comes back at a later test
 * while the position stays there. AvisarUnaVez and Salir share the mark that limits the notice to
 * one per spell. The map link depends on the settings alone, not on that state.
 */
#include "game/routes/service_zone.h"

#include "engine/base/log.h"
#include "engine/device/url_opener.h"
#include "game/core/ui_strings.h"
#include "game/routes/route_caches.h"

namespace kemu {

ServiceZone::ServiceZone(const ServiceZoneSettings& settings) : s_(settings) {}

ServiceZone::Prueba ServiceZone::EnZonaDeServicio(std::optional<GeoPoint> position) const {
  Prueba p;
  if (!s_.limitarAZonaDeServicio) return p;
  if (!position) {
    p.sinGps = true;
    return p;
  }
  p.kmAlCentro = HaversineMeters(*position, s_.Centro()) / 1000.0f;
  // Leaving takes the radius plus the margin, coming back the radius minus it.
  const float h = fueraDeZona_ ? -s_.zonaHisteresisKm : s_.zonaHisteresisKm;
  // With the default 25 km and 1 km, 25.5 km passes while inside (limit 26) and fails while
  // outside (limit 24), so the state holds either way.
  p.dentro = p.kmAlCentro <= s_.zonaRadioKm + h;
  return p;
}

ServiceZone::Cambio ServiceZone::Revisar(double now, std::optional<GeoPoint> position, float& km) {
  km = 0;
  // Comes before the once-a-second gate, so switching the limit off takes effect at the next call;
  // Salir repeats until the flag is cleared.
  if (!s_.limitarAZonaDeServicio) return fueraDeZona_ ? Cambio::Salir : Cambio::Ninguno;
  if (now < proximaRevisionZona_) return Cambio::Ninguno;
  proximaRevisionZona_ = now + SegundosEntreRevisiones;
  const Prueba p = EnZonaDeServicio(position);
  if (p.sinGps || p.dentro == !fueraDeZona_) return Cambio::Ninguno;
  km = p.kmAlCentro;
  return p.dentro ? Cambio::Salir : Cambio::Entrar;
}

// Neither waits for the one-second gate nor changes the flag; at 25.5 km it blocks only a player
// already counted as outside.
std::optional<float> ServiceZone::Bloqueo(std::optional<GeoPoint> position) const {
  if (!s_.limitarAZonaDeServicio) return std::nullopt;
  const Prueba p = EnZonaDeServicio(position);
  if (p.dentro || p.sinGps) return std::nullopt;
  return p.kmAlCentro;
}

bool ServiceZone::Entrar() {
  const bool yaFuera = fueraDeZona_;
  fueraDeZona_ = true;
  return !yaFuera;
}

void ServiceZone::AvisarUnaVez(float km, std::function<void()> abrirMapa) {
  if (!avisoZonaMostrado_) MostrarAviso(km, std::move(abrirMapa));
}

void ServiceZone::Salir() {
  fueraDeZona_ = false;
  avisoZonaMostrado_ = false;
  CerrarAviso();
}

void ServiceZone::CerrarAviso() {
  // A copy keeps the handle alive while its onClosed forgets it.
  if (std::shared_ptr<KemuModalKit::Handle> aviso = aviso_->handle) aviso->Close();
  aviso_->handle.reset();
}

std::string ServiceZone::MensajeFueraDeZona(float km) {
  return UIStrings::Format("ruta.fuera_zona_mensaje", {InvariantFixed(km, 0)});
}

void ServiceZone::MostrarAviso(float km, std::function<void()> abrirMapa) {
  // Set even when an open notice makes the next line return, so AvisarUnaVez stays quiet for the
  // rest of the spell.
  avisoZonaMostrado_ = true;
  if (aviso_->handle && aviso_->handle->Root()) return;
  KemuModalKit::Options o;
  o.title = UIStrings::Get("ruta.fuera_zona_titulo");
  o.message = MensajeFueraDeZona(km);
  o.primaryLabel = UIStrings::Get("ruta.fuera_zona_maps");
  o.onPrimary = [abrirMapa = std::move(abrirMapa)](const std::string&) {
    if (abrirMapa) abrirMapa();
  };
  o.secondaryLabel = UIStrings::Get("comun.entendido");
  o.onClosed = [slot = std::weak_ptr<AvisoAbierto>(aviso_)] {
    if (std::shared_ptr<AvisoAbierto> abierto = slot.lock()) abierto->handle.reset();
  };
  aviso_->handle = KemuModalKit::Show(o);
}

std::string ServiceZone::DireccionesA(GeoPoint destino) const {
  const std::string lat6 = InvariantFixed(destino.lat, 6), lon6 = InvariantFixed(destino.lon, 6);
  if (lat6.empty() || lon6.empty()) return "";
  return s_.direccionesBaseUrl + lat6 + "," + lon6 + "&travelmode=driving";
}

void ServiceZone::AbrirMapaExterno(std::optional<GeoPoint> destino) const {
  const std::string url = DireccionesA(destino.value_or(s_.Centro()));
  if (url.empty()) {
    engine::Log::Warning("[RouteGuideManager] El destino no tiene coordenadas validas; no se abre el mapa externo.");
    return;
  }
  engine::Browser::Open(url);
}

}  // namespace kemu
