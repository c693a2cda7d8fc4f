#pragma once
// The game's routes, loaded from their files with their buildings, and
// refused as a whole (an error naming the file, logged under "[RouteCatalog]")
// when their identities would mix up progress or scene objects:
// - two routes, or two different building files, with one resolved id;
// - two visits with one stored key: a visit key joins the route id (with
//   "__anclada" in the anchored placement) and the building id with "_", so
//   route "a_b" with building "c" and route "a" with building "b_c" collide,
//   and so does a building listed twice in one route;
// - a route id holding "|" (the saved guide separates the id from its time
//   with it) or ending in "__anclada" (the anchored placement's suffix);
// - a building id equal to the name of an object the map scene makes, which
//   the spawn would take for the building and reuse.
// A route whose file does not load is refused with the asset's own error.

#include <string>
#include <string_view>
#include <vector>

#include "game/routes/route_definition.h"

namespace engine {
class ResourceFolder;
}

namespace kemu {

struct RouteCatalog {
  // Names of the objects the map scene's code creates.
  static constexpr std::string_view NombresDeEscena[] = {
      "Map",           "Player",           "RouteBuildings",       "Host_Estatico",
      "Host_Compartido", "RouteGuideManager", "GPSLocationService", "RouteMinigameLauncher"};
  static constexpr std::string_view SufijoAnclado = "__anclada";

  std::vector<RouteDefinitionRef> routes;  // in the order asked; empty when refused
  std::string error;                       // why the catalog was refused; empty when loaded

  bool ok() const { return error.empty(); }

  // The routes at `paths` (resource paths without extension) in `folder`.
  static RouteCatalog Load(engine::ResourceFolder& folder, const std::vector<std::string>& paths);
  // The same in the engine's current resources folder.
  static RouteCatalog Load(const std::vector<std::string>& paths);

  // routeId + suffix + "_" + buildingId: the key under which a visit is stored.
  static std::string VisitKey(std::string_view routeId, std::string_view suffix, std::string_view buildingId);
};

}  // namespace kemu
