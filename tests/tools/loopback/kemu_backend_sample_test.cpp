// kemu-backend's sample buildings are the shipped old-town route's, listed so
// that the game finds each one: by the backend id its building file carries,
// or, without one, by a name the game tries for it.

#include "tools/loopback/kemu_backend_sample.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/store/asset_reader.h"
#include "game/routes/building_definition.h"
#include "game/routes/route_definition.h"

namespace kemu::loopback {
namespace {

TEST(KemuBackendSampleTest, ListsEveryBuildingOfTheShippedRouteAsTheGameLooksItUp) {
  engine::ResourceFolder shipped(std::string(KEMU_SOURCE_DIR) + "/resources/");
  const engine::AssetResult<RouteDefinition> route =
      engine::LoadAsset<RouteDefinition>(shipped, "KeMuRoutes/ruta_monaco_ville");
  ASSERT_TRUE(route.ok()) << route.error;
  std::set<int> found;
  for (const BuildingDefinitionRef& building : route.asset->buildings) {
    ASSERT_TRUE(building);
    SCOPED_TRACE(building->assetName);
    int match = 0;
    for (const SampleBuilding& sample : SampleBuildings()) {
      if (building->idEdificioBackend > 0) {
        if (sample.idEdificio == building->idEdificioBackend) match = sample.idEdificio;
        continue;
      }
      for (const std::string& name :
           {building->nombreEnBackend, building->displayName, building->buildingId, building->assetName})
        if (!name.empty() && name == sample.nombre) match = sample.idEdificio;
    }
    EXPECT_GT(match, 0) << "no sample building for " << building->displayName;
    found.insert(match);
  }
  EXPECT_EQ(found.size(), SampleBuildings().size()) << "a sample building that no building of the route is";
}

}  // namespace
}  // namespace kemu::loopback
