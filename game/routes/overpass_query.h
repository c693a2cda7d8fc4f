#pragma once
// The Overpass QL query for the walkable street ways in a square around the
// player, and the square itself.

#include <string>

namespace kemu {

// Square around a point, degrees.
struct OverpassBox {
  double south = 0;  // degrees north; default 0
  double west = 0;   // degrees east; default 0
  double north = 0;  // degrees north; default 0
  double east = 0;   // degrees east; default 0
};

// The square of half side `halfSideMeters` around (lat, lon), with 111,320 m
// per degree of latitude and 111,320 x cos(lat) per degree of longitude.
OverpassBox OverpassBoxAround(double lat, double lon, double halfSideMeters);

// The query text, without any blank: ways with a highway tag that people may
// walk (no motorways, construction, private access, parking aisles, areas),
// then their nodes, in the default (XML) output.
std::string BuildOverpassQuery(double lat, double lon, double halfSideMeters);

}  // namespace kemu
