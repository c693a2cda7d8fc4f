/*
 * Writes a small set of model and content files, loads them through the engine, and adds a
 * dialogue manager and, on request, a route manager to the guide's world. The files are written by
 * the first base class, so they exist before the constructor body here loads them. Buildings and
 * routes are made in memory and share one loaded model. The route manager then receives the
 * catalogue when it is added, before it is activated.
 */
#include "tests/support/route_manager_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "engine/content/content_table.h"
#include "engine/scene/game_object.h"
#include "engine/store/asset_reader.h"
#include "engine/templates/object_template.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/routes/route_geometry.h"
#include "game/routes/route_manager.h"

namespace kemu::test {
namespace {

// A failed load marks the test as failed with the path and error but does not stop it; the caller
// still gets whatever asset pointer the loader returned.
template <typename T>
std::shared_ptr<const T> Load(engine::ResourceFolder& folder, const std::string& path) {
  const auto loaded = engine::LoadAsset<T>(folder, path);
  EXPECT_TRUE(loaded.ok()) << path << ": " << loaded.error;
  return loaded.asset;
}

}  // namespace

namespace detail {

// The resource folder is built on the temporary folder's path, which works because files is
// declared before resources.
RouteContentFiles::RouteContentFiles() : resources(files.path()) {
  // The box spans y 0 to 10 and z -10 to 10, so it stands on the origin, and the door at z 11 is
  // one unit in front of the +z face.
  WriteFile(files / "Models/edificio.json", R"({ "mesh": { "box": { "center": [0, 5, 0], "size": [20, 10, 20] } },
      "children": [ { "name": "Puerta", "tag": "Entrada", "position": [0, 0, 11] } ] })");
  const char* character = R"({ "mesh": { "box": { "center": [0, 1, 0], "size": [1, 2, 1] } } })";
  WriteFile(files / "Models/anfitrion.json", character);
  WriteFile(files / "Models/anfitriona.json", character);
  WriteFile(files / "Content/tabla.json", std::string(R"({ "templates": { ")") +
                                              RouteManagerWorld::kModelAddress + R"(": "Models/edificio", ")" +
                                              RouteManagerWorld::kBrokenAddress + R"(": "Models/perdida" } })");
}

}  // namespace detail

RouteManagerWorld::RouteManagerWorld() : RouteManagerWorld(Options{}) {}

RouteManagerWorld::RouteManagerWorld(Options options) : RouteGuideWorld(options) {
  engine::Engine& e = world.engine();
  catalog = std::make_shared<engine::ContentCatalog>(e, resources, Load<engine::ContentTable>(resources, "Content/tabla"));
  model = Load<engine::ObjectTemplate>(resources, "Models/edificio");
  host = Load<engine::ObjectTemplate>(resources, "Models/anfitrion");
  otherHost = Load<engine::ObjectTemplate>(resources, "Models/anfitriona");

  dialogue = e.CreateObject("DialogueManager")->AddComponent<DialogueManager>();
  engine::GameObject* panel = e.CreateObject("DialoguePanel");
  dialogue->dialoguePanel = panel;
  dialogue->characterNameText = e.CreateObject("Nombre", &panel->transform())->AddComponent<engine::RichTextLabel>();
  dialogue->dialogueText = e.CreateObject("Texto", &panel->transform())->AddComponent<engine::RichTextLabel>();
  dialogue->continueIndicator = e.CreateObject("Continuar", &panel->transform());
}

RouteManagerWorld::~RouteManagerWorld() = default;

std::shared_ptr<BuildingDefinition> RouteManagerWorld::Building(const std::string& id, GeoPoint at) const {
  auto b = std::make_shared<BuildingDefinition>();
  b->assetName = id;
  b->buildingId = id;
  b->displayName = id;
  b->modelPrefab = model;
  b->anclajeRealListo = true;
  b->latitudReal = at.lat;
  b->longitudReal = at.lon;
  b->anchoRealMetros = 20;
  b->fondoRealMetros = 20;
  // Reverses OffsetMeters using the same latitude, the player's start. BuildingNear(id, 100, 50)
  // therefore ends with offsets of 100 m north and 50 m east, up to rounding. Using the building's
  // own latitude here would make the east offset drift.
  const double metresPerDegreeLon = kMetersPerDegree * std::cos(kPlayerLat * 3.14159265358979323846 / 180.0);
  b->offsetMetersNorth = static_cast<float>((at.lat - kPlayerLat) * kMetersPerDegree);
  b->offsetMetersEast = static_cast<float>((at.lon - kPlayerLon) * metresPerDegreeLon);
  return b;
}

std::shared_ptr<BuildingDefinition> RouteManagerWorld::BuildingNear(const std::string& id, double north,
                                                                    double east) const {
  return Building(id, OffsetMeters({kPlayerLat, kPlayerLon}, north, east));
}

std::shared_ptr<RouteDefinition> RouteManagerWorld::Route(const std::string& id,
                                                          std::vector<BuildingDefinitionRef> buildings) {
  auto r = std::make_shared<RouteDefinition>();
  r->assetName = id;
  r->routeId = id;
  r->routeName = id;
  r->buildings = std::move(buildings);
  return r;
}

RouteManager& RouteManagerWorld::AddRouteManager(const std::function<void(RouteManager&)>& configure,
                                                 bool withGuide) {
  // A guide added earlier is kept as it is, with its own target and hooks.
  if (withGuide && guide == nullptr) {
    AddGuide([](RouteGuideManager& g) {
      // AddGuide fills in the single test building and its hooks before it calls this function, so
      // clearing them here takes effect before the guide is activated.
      g.targetBuilding = nullptr;
      g.scene.buildingAnchor = nullptr;
      g.scene.hostPosition = nullptr;
    });
  }
  engine::GameObject* obj = world.engine().CreateObject("RouteManager");
  // Inactive until its fields are set, as in AddGuide. The catalogue is assigned before configure
  // runs, so a test can swap it or clear it.
  obj->SetActive(false);
  manager = obj->AddComponent<RouteManager>();
  manager->contenido = catalog;
  if (configure) configure(*manager);
  obj->SetActive(true);
  return *manager;
}

}  // namespace kemu::test
