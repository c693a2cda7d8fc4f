/*
 * Polls once per Update and looks up its sibling components afresh, so one that is missing or not
 * ready only delays its line. The ready line is guarded by a flag and the avatar line by a
 * deadline in unscaled time, and neither waits for the other.
 */
#include "game/map/map_status_printer.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/mapview/map_view.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "game/map/map_player_controller.h"
#include "game/map/rumbal_map_setup.h"

namespace kemu {

void MapStatusPrinter::Update() {
  auto* setup = gameObject().GetComponent<RumbalMapSetup>();
  auto* view = gameObject().GetComponent<engine::MapView>();
  const float zoom = view ? view->zoom() : 0;
  char line[192];
  if (!listoAnunciado_ && setup && setup->MapReady()) {
    listoAnunciado_ = true;
    std::snprintf(line, sizeof line, "[MapStatus] MapaListo zoom=%.1f", zoom);
    engine::Log::Info(line);
  }
  const double now = engine::Time::unscaledTime();
  if (now < proximaLinea_) return;
  auto* avatar = gameObject().GetComponent<MapPlayerController>();
  double lat = 0, lon = 0, sLat = 0, sLon = 0;
  // Returning before the deadline moves makes a failed read try again next frame, not after a full
  // interval.
  if (!avatar || !avatar->TryGetDisplayedGeo(lat, lon)) return;
  avatar->TryGetLogicalGeo(sLat, sLon);
  proximaLinea_ = now + segundosEntreLineas;
  std::snprintf(line, sizeof line, "[MapStatus] Avatar %.6f, %.6f (calle %.6f, %.6f) zoom=%.1f", lat, lon, sLat, sLon,
                zoom);
  engine::Log::Info(line);
}

}  // namespace kemu
