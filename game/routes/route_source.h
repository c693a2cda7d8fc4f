#pragma once
// Where the route on screen came from. The guide's detail lines, its live
// diagnostic and the scenes that report a route name it by RouteSourceText.

#include <iosfwd>
#include <string_view>

namespace kemu {

enum class RouteSource {
  Ninguna,    // "": no route yet
  Network,    // "network": A* over the baked street network
  Rejoin,     // "rejoin": back onto the last routing-service route over the streets around the player
  Baked,      // "baked": a baked route leg
  Local,      // "local": A* over the merged local graph
  Cache,      // "cache": the target's stored routing-service route, after failures
  Ors,        // "ors": the routing service's answer
  Fallback,   // "fallback": the straight line
  Esperando,  // "esperando": the empty waiting route
};

std::string_view RouteSourceText(RouteSource source);
// The text, or "(ninguna)" for no route (test reports and traces).
std::ostream& operator<<(std::ostream& out, RouteSource source);

// The straight line and the waiting route stand in for a route; no real source drew them.
inline bool EsRespaldo(RouteSource source) {
  return source == RouteSource::Fallback || source == RouteSource::Esperando;
}

}  // namespace kemu
