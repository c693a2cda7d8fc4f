#pragma once
// The service zone: guidance runs only within a radius around a centre.

#include <string>

#include "game/routes/geo_point.h"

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

}  // namespace kemu
