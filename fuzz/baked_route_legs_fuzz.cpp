// The baked route legs asset: any text is read or refused without a throw, and
// what was read survives being written back and read again, as kemu-route
// bakes it and the game loads it.

#include "fuzz/fuzz_support.h"
#include "game/routes/baked_route_legs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kemu::BakedRouteLegsParse parse = kemu::ParseBakedRouteLegs(fuzzing::AsText(data, size));
  fuzzing::Require(parse.ok == parse.error.empty(), "the asset is read or says why not");
  fuzzing::Require((parse.skipped > 0) != parse.firstSkipped.empty(), "the first skipped value is located");
  if (!parse.ok) return 0;
  for (const kemu::GeoPolyline& line : parse.asset.ToGeoPolylines())
    fuzzing::Require(line.size() > 1, "a leg polyline has at least two points");

  const kemu::BakedRouteLegsParse again = kemu::ParseBakedRouteLegs(kemu::BakedRouteLegsToJson(parse.asset));
  fuzzing::Require(again.ok && again.skipped == 0, "written legs read back without a skipped value");
  fuzzing::Require(again.asset.legs.size() == parse.asset.legs.size(), "written legs read back whole");
  for (std::size_t i = 0; i < again.asset.legs.size(); ++i) {
    const kemu::BakedRouteLegs::Leg& before = parse.asset.legs[i];
    const kemu::BakedRouteLegs::Leg& after = again.asset.legs[i];
    fuzzing::Require(after.routeId == before.routeId && after.fromBuildingId == before.fromBuildingId &&
                         after.toBuildingId == before.toBuildingId && after.points.size() == before.points.size(),
                     "a written leg reads back as the same leg");
  }
  return 0;
}
