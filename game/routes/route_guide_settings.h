#pragma once
// Everything a scene sets on the route guide, in one record: the guidance
// loop's own fields here, and those of the parts it drives nested by part.
// Defaults are the code's; a scene overrides them before the guide is
// created (as an editor would), and the guide reads them where they are,
// so there is never a second copy to keep in step.

#include <string>

#include "game/routes/ors_settings.h"
#include "game/routes/overpass_area_streets.h"
#include "game/routes/route_drawing_settings.h"
#include "game/routes/route_strategy_settings.h"
#include "game/routes/service_zone.h"

namespace kemu {

struct RouteGuideSettings {
  std::string targetBuildingName;          // scene object that becomes the target when none is set at start; ""
  float rerouteDeviationMeters = 25;       // m; beyond this from the route the player is off it
  float networkRerouteMeters = 14;         // m; the same on network or area-street routes
  float metrosMinimosDeUnion = 6;          // m; farther from the route, the visible route starts at the player
  float deviationConfirmSeconds = 1.2f;    // s; how long off the route before re-routing
  float localRerouteMinInterval = 1.5f;    // s; least time between local routing attempts
  float arrivalPullBackUnits = 8;          // world units outside the "Entrada" door
  float arrivalPullBackMetrosAnclado = 6;  // m; the same for a building anchored at its real location
  bool destinoEnAnfitrion = true;          // the destination is where the building's host stands
  float arrivalDistance = 5;         // world units at the reference zoom; written per building by the route manager
  float arrivalDistanceMeters = 8;   // m around the latched destination; <= 0 off
  float maxSnapToStreetMeters = 40;  // m; street snapping radius, held within 30..50 from creation on

  RouteStrategySettings strategy;  // local sources, their limits, retry and request pacing
  OrsSettings ors;                 // the routing service: key, address, time limit, daily budget
  ServiceZoneSettings zone;        // the service zone and the external map link
  OverpassAreaSettings overpass;   // streets downloaded around the player
  RouteDrawingSettings drawing;    // the drawn route's look
};

}  // namespace kemu
