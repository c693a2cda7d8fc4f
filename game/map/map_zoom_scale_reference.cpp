/*
 * Keeps one process-wide scale: Configure filters what enters, so the getter needs only a sign
 * test to choose the default.
 */
#include "game/map/map_zoom_scale_reference.h"

#include <cmath>

namespace kemu {

void MapZoomScaleReference::Configure(float unitsPerMeter) {
  if (std::isfinite(unitsPerMeter) && unitsPerMeter > 0) configured = unitsPerMeter;
}

float MapZoomScaleReference::ReferenceUnitsPerMeter() { return configured > 0 ? configured : DefaultUnitsPerMeter; }

}  // namespace kemu
