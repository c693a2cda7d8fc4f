/*
 * Holds the run's shared map origin: the first latch wins, and only the reset reopens it.
 */
#include "game/map/geo_anchor_origin.h"

namespace kemu {

void GeoAnchorOrigin::LatchIfNeeded(double lat, double lon) {
  if (HasOrigin) return;
  OriginLat = lat;
  OriginLon = lon;
  HasOrigin = true;
}

void GeoAnchorOrigin::ResetForNewRun() {
  OriginLat = 0;
  OriginLon = 0;
  HasOrigin = false;
}

}  // namespace kemu
