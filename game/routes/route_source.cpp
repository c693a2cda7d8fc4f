/*
 * Turns a route source into its fixed text and streams that text, writing a visible word where the
 * text would be empty.
 */
#include "game/routes/route_source.h"

#include <ostream>

namespace kemu {

std::string_view RouteSourceText(RouteSource source) {
  // Without a default case, compilers can warn when a new source has no text.
  switch (source) {
    case RouteSource::Ninguna:
      return "";
    case RouteSource::Network:
      return "network";
    case RouteSource::Rejoin:
      return "rejoin";
    case RouteSource::Baked:
      return "baked";
    case RouteSource::Local:
      return "local";
    case RouteSource::Cache:
      return "cache";
    case RouteSource::Ors:
      return "ors";
    case RouteSource::Fallback:
      return "fallback";
    case RouteSource::Esperando:
      return "esperando";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

std::ostream& operator<<(std::ostream& out, RouteSource source) {
  return out << (source == RouteSource::Ninguna ? "(ninguna)" : RouteSourceText(source));
}

}  // namespace kemu
