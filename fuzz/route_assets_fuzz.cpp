// Authored buildings and routes: any text gives the asset or an error naming
// the file, and what is read keeps the promises the route code relies on: an
// id to key progress by, name keys with their prefix, bearings and camera
// values within their ranges, and coordinates on the globe.

#include "fuzz/fuzz_support.h"
#include "game/routes/building_definition.h"
#include "game/routes/route_definition.h"

namespace {

void CheckBuilding(const kemu::BuildingDefinition& b) {
  fuzzing::Require(!b.ResolvedId().empty(), "a building read has an id");
  fuzzing::Require(b.NameKey().rfind("edificio.", 0) == 0, "a building's name key has its prefix");
  fuzzing::Require(b.rumboFachadaGrados >= 0 && b.rumboFachadaGrados <= 360, "the bearing is 0..360");
  fuzzing::Require(b.camaraDialogoGiro >= -90 && b.camaraDialogoGiro <= 90, "the camera yaw is -90..90");
  fuzzing::Require(b.camaraDialogoInclinacion >= -1 && b.camaraDialogoInclinacion <= 80, "the tilt is -1..80");
  fuzzing::Require(b.camaraDialogoAlejamiento >= 0 && b.camaraDialogoAlejamiento <= 4, "the distance is 0..4");
  fuzzing::Require(b.latitudReal >= -90 && b.latitudReal <= 90, "the latitude is on the globe");
  fuzzing::Require(b.longitudReal >= -180 && b.longitudReal <= 180, "the longitude is on the globe");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto building =
      fuzzing::ParseAsAsset<kemu::BuildingDefinition>("KeMuRoutes/Edificios/fuzz_building.json", data, size);
  if (building.ok()) CheckBuilding(*building.asset);
  const auto route = fuzzing::ParseAsAsset<kemu::RouteDefinition>("KeMuRoutes/fuzz_route.json", data, size);
  if (!route.ok()) return 0;
  fuzzing::Require(!route.asset->ResolvedId().empty(), "a route read has an id");
  fuzzing::Require(route.asset->BuildingCount() == static_cast<int>(route.asset->buildings.size()),
                   "a route counts its entries, empty ones too");
  for (const auto& b : route.asset->buildings)
    if (b) CheckBuilding(*b);
  return 0;
}
