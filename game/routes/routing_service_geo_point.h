#pragma once
// The geographic point of the routing code (longitude as x, latitude as y,
// degrees, double precision), shared with the street-graph geometry.

#include "game/routes/route_geometry.h"
