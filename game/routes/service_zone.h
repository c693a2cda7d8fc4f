#pragma once
// The service zone: guidance runs only within a radius around a centre. This
// part keeps the inside/outside state with its hysteresis (leaving takes the
// radius plus the margin, coming back the radius minus it), tests it at most
// once a second, and owns the out-of-zone notice, shown once per spell, whose
// button opens directions to the destination in an external map application.
//
// The guide asks Revisar every frame and Bloqueo before every route request,
// and applies the changes (clearing the route, raising its event) itself.
// Without a position the state never changes. The tests are plain arithmetic;
// only the notice and the external link need an engine.
//
// States: inside -> Entrar -> outside (AvisarUnaVez: one notice per spell)
// -> Salir (notice closed, a new spell may show a new one) -> inside.
// Main thread only; times are unscaled seconds.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/routes/geo_point.h"
#include "game/ui/kemu_modal_kit.h"

namespace kemu {

struct ServiceZoneSettings {
  bool limitarAZonaDeServicio = true;  // guidance only inside the zone; default true
  // Centre and radius: the sample city's old town and the city around it.
  double zonaCentroLat = 43.7310;  // degrees; default 43.7310
  double zonaCentroLon = 7.4215;   // degrees; default 7.4215
  float zonaRadioKm = 25;          // km; default 25
  float zonaHisteresisKm = 1;      // km; keeps the state from flickering at the border; default 1
  // The external map link offered outside the zone; ends with "?api=1&destination=".
  std::string direccionesBaseUrl = "https://www.google.com/maps/dir/?api=1&destination=";

  GeoPoint Centro() const { return {zonaCentroLat, zonaCentroLon}; }
  // With the limit on: farther than radius + margin, where no request leaves from.
  bool FueraDelRadioConMargen(GeoPoint p) const {
    return limitarAZonaDeServicio && HaversineMeters(p, Centro()) / 1000.0 > zonaRadioKm + zonaHisteresisKm;
  }
};

class ServiceZone {
 public:
  static constexpr double SegundosEntreRevisiones = 1;

  // Reads the caller's settings at each use; they must outlive this object.
  explicit ServiceZone(const ServiceZoneSettings& settings);
  explicit ServiceZone(ServiceZoneSettings&&) = delete;
  ServiceZone(const ServiceZone&) = delete;
  ServiceZone& operator=(const ServiceZone&) = delete;

  struct Prueba {
    bool dentro = true;    // inside, with the margin on the side that keeps the current state
    float kmAlCentro = 0;  // haversine km to the centre; 0 without a position or with the limit off
    bool sinGps = false;   // no position: counts as inside
  };
  // EnZonaDeServicio at `position`, the raw fix or else the player's (none: no GPS).
  Prueba EnZonaDeServicio(std::optional<GeoPoint> position) const;

  enum class Cambio { Ninguno, Entrar, Salir };
  // RevisarZonaDeServicio's decision at `now`: Salir at once when the limit is
  // off while outside; otherwise a test at most once a second, Entrar (with
  // `km`) or Salir when it finds the other state.
  Cambio Revisar(double now, std::optional<GeoPoint> position, float& km);
  // BloqueadoPorZona's test: the km to the centre when `position` lies outside;
  // none with the limit off, inside, or without a position.
  std::optional<float> Bloqueo(std::optional<GeoPoint> position) const;

  bool FueraDeZona() const { return fueraDeZona_; }
  // EntrarFueraDeZona's state: outside from now on. True when the player
  // counted as inside before (a change to announce).
  bool Entrar();
  // The notice of this out-of-zone spell, unless it was shown in it already;
  // `abrirMapa` is its primary button.
  void AvisarUnaVez(float km, std::function<void()> abrirMapa);
  // SalirDeFueraDeZona's state: inside, the notice closed, a new spell may show a new one.
  void Salir();
  // Inside again at a route's start: only the flag, with no announcement; the
  // spell's notice and its shown flag stay as they are.
  void Despejar() { fueraDeZona_ = false; }

  // MostrarAvisoFueraDeZona: marks the notice shown in this spell and opens it
  // unless it is open.
  void MostrarAviso(float km, std::function<void()> abrirMapa);
  // Closes an open notice (the guide's end).
  void CerrarAviso();
  const std::shared_ptr<KemuModalKit::Handle>& avisoZona() const { return aviso_->handle; }
  bool avisoZonaMostrado() const { return avisoZonaMostrado_; }

  // The notice's and the guide's text for being `km` from the centre.
  static std::string MensajeFueraDeZona(float km);
  // The external map link: the directions address to `destino` (six
  // decimals), travel mode driving; "" for a point that is not finite.
  std::string DireccionesA(GeoPoint destino) const;
  // AbrirGoogleMapsAlDestino: opens the link to `destino`, or to the zone's
  // centre without one. A destination without valid coordinates opens nothing.
  void AbrirMapaExterno(std::optional<GeoPoint> destino) const;

 private:
  // Shared with the notice's onClosed, which may run after this object is gone.
  struct AvisoAbierto {
    std::shared_ptr<KemuModalKit::Handle> handle;
  };

  const ServiceZoneSettings& s_;
  bool fueraDeZona_ = false;
  double proximaRevisionZona_ = 0;
  bool avisoZonaMostrado_ = false;
  std::shared_ptr<AvisoAbierto> aviso_ = std::make_shared<AvisoAbierto>();
};

}  // namespace kemu
