/*
 * Loads route files in the order given and passes each through a single CatalogCheck before
 * keeping it. The check remembers the route ids, building ids and visit keys met so far, so a
 * clash is found both inside a route and between routes. The first problem ends the load: Refuse
 * logs it and returns a catalog that holds only the error.
 */
#include "game/routes/route_catalog.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/base/log.h"
#include "engine/store/asset_reader.h"

namespace kemu {
namespace {

// Where a building of the catalog was met: its file and the route listing it.
struct Seen {
  const BuildingDefinition* building = nullptr;
  const RouteDefinition* route = nullptr;
  std::size_t index = 0;
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Entry(const RouteDefinition& route, std::size_t index) {
  return route.assetPath + ": buildings[" + std::to_string(index) + "]";
}

// One instance must serve a whole load, since clashes are found against earlier routes. Its maps
// hold plain pointers, so the routes must outlive it. After a refusal it keeps partial entries and
// should not be used further.
class CatalogCheck {
 public:
  // The first refusal for `route`, or empty.
  std::string Route(const RouteDefinition& route) {
    const std::string& id = route.ResolvedId();
    if (id.find('|') != std::string::npos)
      return route.assetPath + ": route id " + Quoted(id) + " holds \"|\", which separates a saved guide's route from its time";
    if (id.ends_with(RouteCatalog::SufijoAnclado))
      return route.assetPath + ": route id " + Quoted(id) + " ends in \"__anclada\", the anchored placement's suffix";
    // emplace leaves an existing entry alone, so `it->second` is the first holder of the id and
    // can be named in the message.
    if (const auto [it, fresh] = routes_.emplace(id, &route); !fresh)
      return route.assetPath + (it->second == &route ? ": the route is listed twice"
                                                     : ": route id " + Quoted(id) + " is already the id of " +
                                                           it->second->assetPath);
    // Null entries are passed over but still counted, so the index in a message is the position in
    // the route's list.
    for (std::size_t i = 0; i < route.buildings.size(); ++i)
      if (route.buildings[i])
        if (std::string why = Building(route, i, *route.buildings[i]); !why.empty()) return why;
    return {};
  }

 private:
  std::string Building(const RouteDefinition& route, std::size_t index, const BuildingDefinition& b) {
    const std::string& id = b.ResolvedId();
    const auto& names = RouteCatalog::NombresDeEscena;
    if (std::find(std::begin(names), std::end(names), id) != std::end(names))
      return b.assetPath + ": building id " + Quoted(id) +
             " is the name of an object of the map scene, which would be taken for the building";
    // The same building object may appear in several routes; only a different object with the same
    // id is refused.
    if (const auto [it, fresh] = buildings_.emplace(id, &b); !fresh && it->second != &b)
      return b.assetPath + ": building id " + Quoted(id) + " is already the id of " + it->second->assetPath;
    // Both placements are registered because they can clash with each other: in route "a",
    // building "x" anchored and building "_anclada_x" unanchored both give "a__anclada_x".
    for (std::string_view suffix : {std::string_view(), RouteCatalog::SufijoAnclado}) {
      const std::string key = RouteCatalog::VisitKey(route.ResolvedId(), suffix, id);
      const auto [it, fresh] = visits_.emplace(key, Seen{&b, &route, index});
      if (!fresh)
        return Entry(route, index) + ": the visit key " + Quoted(key) + " is already that of " +
               Entry(*it->second.route, it->second.index) + " (" + it->second.building->assetPath + ")";
    }
    return {};
  }

  std::map<std::string, const RouteDefinition*, std::less<>> routes_;
  std::map<std::string, const BuildingDefinition*, std::less<>> buildings_;
  std::map<std::string, Seen, std::less<>> visits_;
};

// Returns a fresh catalog, so routes loaded before the failure are dropped. The log call comes
// first because `why` is moved afterwards.
RouteCatalog Refuse(std::string why) {
  engine::Log::Error("[RouteCatalog] " + why);
  RouteCatalog refused;
  refused.error = std::move(why);
  return refused;
}

}  // namespace

// Changing how the parts are joined would leave visits already stored under the old keys unfound.
std::string RouteCatalog::VisitKey(std::string_view routeId, std::string_view suffix, std::string_view buildingId) {
  std::string key(routeId);
  key.append(suffix).append("_").append(buildingId);
  return key;
}

RouteCatalog RouteCatalog::Load(engine::ResourceFolder& folder, const std::vector<std::string>& paths) {
  RouteCatalog catalog;
  CatalogCheck check;
  for (const std::string& path : paths) {
    engine::AssetResult<RouteDefinition> loaded = engine::LoadAsset<RouteDefinition>(folder, path);
    if (!loaded.ok())
      return Refuse(loaded.missing ? path + ": no route file at this path" : loaded.error);
    if (std::string why = check.Route(*loaded.asset); !why.empty()) return Refuse(std::move(why));
    // Keeps the asset referenced while the check still points to it for later paths.
    catalog.routes.push_back(std::move(loaded.asset));
  }
  // An empty path list also ends here, as a loaded catalog without routes.
  return catalog;
}

RouteCatalog RouteCatalog::Load(const std::vector<std::string>& paths) {
  engine::ResourceFolder* folder = engine::Resources::Current();
  if (folder == nullptr) return Refuse("no resources folder is installed");
  return Load(*folder, paths);
}

}  // namespace kemu
