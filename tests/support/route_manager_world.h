#pragma once
// A map scene for route-manager tests: the route guide's world (map, avatar
// tagged "Player", scripted GPS, the guide) with a dialogue manager, building
// and host templates and a content catalogue read from a temporary folder,
// routes of buildings made in code near the player, and the route manager
// added as a scene adds it (fields set before creation).
//
// The templates: "Models/edificio", a 20 x 10 x 20 box standing on its
// origin with no collider and a child "Puerta" tagged "Entrada" at its +z
// face; "Models/anfitrion" and "Models/anfitriona", two 1 x 2 x 1 host
// characters. The catalogue's table maps kModelAddress to the building
// template and kBrokenAddress to a template that does not exist, so loading
// it fails.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_catalog.h"
#include "engine/store/resources.h"
#include "game/routes/building_definition.h"
#include "game/routes/route_definition.h"
#include "tests/support/route_guide_world.h"
#include "tests/support/temp_folder.h"

namespace engine {
struct ObjectTemplate;
}

namespace kemu {
class DialogueManager;
class RouteManager;
}  // namespace kemu

namespace kemu::test {

namespace detail {
// The content files, made before the world and gone after it: the manager
// keeps the catalogue (and so this folder) until the engine destroys it.
struct RouteContentFiles {
  RouteContentFiles();
  TempFolder files;
  engine::ResourceFolder resources;
};
}  // namespace detail

class RouteManagerWorld : private detail::RouteContentFiles, public RouteGuideWorld {
 public:
  static constexpr const char* kModelAddress = "Ciudad/edificio";
  static constexpr const char* kBrokenAddress = "Ciudad/rota";

  RouteManagerWorld();
  explicit RouteManagerWorld(Options options);
  ~RouteManagerWorld();

  // A building `id` whose real location is `at` (anchored placement ready,
  // 20 m by 20 m) and whose test offsets put it there too at a test distance
  // scale of 1; its model is the building template. Edit it before making a
  // route of it.
  std::shared_ptr<BuildingDefinition> Building(const std::string& id, GeoPoint at) const;
  // The same, `north` and `east` metres from the player's start.
  std::shared_ptr<BuildingDefinition> BuildingNear(const std::string& id, double north, double east) const;
  // A route `id` of `buildings` in order (an entry may be null).
  static std::shared_ptr<RouteDefinition> Route(const std::string& id, std::vector<BuildingDefinitionRef> buildings);

  // Adds the route manager on a fresh object with `contenido` = catalog;
  // `configure` runs before its creation, as a scene sets fields first.
  // Without a guide yet, one is added first (unless `withGuide` is false)
  // that reads the spawned buildings' geo anchors and hosts as the map scene
  // does and has no target of its own.
  RouteManager& AddRouteManager(const std::function<void(RouteManager&)>& configure = {}, bool withGuide = true);

  // The content table's catalogue, made in this world's engine.
  std::shared_ptr<engine::ContentCatalog> catalog;
  std::shared_ptr<const engine::ObjectTemplate> model, host, otherHost;
  DialogueManager* dialogue = nullptr;
  RouteManager* manager = nullptr;
};

}  // namespace kemu::test
