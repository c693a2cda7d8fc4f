#pragma once
// The editor-set look of the drawn route: line, start arrow and destination
// marker. Scenes set them on the route guide (its settings.drawing).

#include "engine/base/math.h"
#include "game/core/kemu_brand_colors.h"

namespace kemu {

struct RouteDrawingSettings {
  engine::Color lineColorA = KeMuBrandColors::Naranja;  // colour at the line's start; also fills the arrow
  engine::Color lineColorB = KeMuBrandColors::Naranja;  // colour at the line's end
  float lineWidthMeters = 2.5f;                         // line width, real metres
  float alturaSobrePisoFraccion = 0.0012f;  // height above the floor, fraction of the camera's distance to the avatar
  float alturaSobrePisoMin = 0.05f;         // lower limit of that height, world units
  float alturaSobrePisoMax = 1.2f;          // upper limit of that height, world units
  bool flechaDeInicio = true;               // draw the start arrow
  float flechaLargoEnAnchos = 2.4f;         // arrow length, in line widths
  float separacionNubaroEnAnchos = 1.0f;    // gap between the avatar's outline and the line's start, line widths
  float flowSpeed = 1.4f;                   // texture flow, offset units per second of game time
  engine::Color markerColor = KeMuBrandColors::Naranja;  // destination marker colour
  float markerPulseSpeed = 2.2f;                         // pulse angular speed, radians per second
  float markerPulseAmount = 0.35f;                       // relative pulse amplitude of the ring
  float markerRingRadius = 10.0f;                        // ring size at the reference zoom, world units
  float markerCoreSize = 3.0f;                           // core sphere size at the reference zoom, world units
  int markerSparkleCount = 10;                           // sparkles around the marker; 0 for none
  float markerSparkleRiseHeight = 12.0f;                 // height the sparkles reach at the reference zoom, world units
  float markerSparkleSize = 0.9f;                        // sparkle size at the reference zoom, world units
  float markerSparkleSpeed = 0.55f;                      // rise cycles per second
  bool unirLineaAlMarcador = true;                       // the line always reaches the marker and stops at its rim

  static constexpr double MetersPerDegreeLatForLine = 111320.0;  // for the width measurement
};

}  // namespace kemu
