/*
 * Builds an Overpass query in two steps: the half side in metres becomes a box in degrees, then
 * the box edges are written after fixed tag filters.
 */
#include "game/routes/overpass_query.h"

#include <cmath>
#include <numbers>

#include "game/routes/routing_service_number_text.h"

namespace kemu {
namespace {

constexpr double kMetrosPorGrado = 111320.0;

// Negated filters also match ways that lack the tag, so a way without "access" stays in.
constexpr const char* kFiltros =
    "[\"highway\"]"
    "[\"highway\"!~\"^(motorway|motorway_link|construction|proposed|abandoned|raceway|bus_guideway|elevator|"
    "platform|bridleway|corridor)$\"]"
    "[\"access\"!~\"^(private|no)$\"]"
    "[\"foot\"!~\"^(no|private)$\"]"
    "[\"service\"!~\"^(parking_aisle|drive-through|driveway)$\"]"
    "[\"area\"!=\"yes\"]";

}  // namespace

OverpassBox OverpassBoxAround(double lat, double lon, double halfSideMeters) {
  const double dLat = halfSideMeters / kMetrosPorGrado;
  // Longitude degrees shrink with latitude: 500 m at latitude 60 gives dLat 0.0045 and dLon
  // 0.0090.
  const double dLon = halfSideMeters / (kMetrosPorGrado * std::cos(lat * std::numbers::pi / 180.0));
  return OverpassBox{lat - dLat, lon - dLon, lat + dLat, lon + dLon};
}

std::string BuildOverpassQuery(double lat, double lon, double halfSideMeters) {
  const OverpassBox box = OverpassBoxAround(lat, lon, halfSideMeters);
  // The recursion "(._;>;)" adds the ways' nodes; without them no reference could be resolved to a
  // position.
  return std::string("[timeout:25];way") + kFiltros + "(" + ShortestRoundTripText(box.south) + "," +
         ShortestRoundTripText(box.west) + "," + ShortestRoundTripText(box.north) + "," +
         ShortestRoundTripText(box.east) + ");(._;>;);out;";
}

}  // namespace kemu
