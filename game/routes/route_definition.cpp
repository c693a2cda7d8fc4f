/*
 * Fills a route definition from its asset and looks up its visible name: the prefixed, resolved id
 * makes the key, and the authored name stands in when the string table has no entry for it.
 */
#include "game/routes/route_definition.h"

#include "engine/store/asset_reader.h"
#include "game/routes/route_name_key.h"

namespace kemu {

std::string RouteDefinition::NameKey() const { return RouteNameKey(NameKeyPrefix, ResolvedId()); }

std::string RouteDefinition::LocalizedName() const { return LocalizedNameOr(NameKey(), routeName); }

void ReadAsset(engine::AssetReader& r, RouteDefinition& route) {
  route.assetName = r.name();
  route.assetPath = r.file().path;
  r.String("routeId", route.routeId);
  r.String("routeName", route.routeName);
  r.String("description", route.description);
  r.References("buildings", route.buildings);
  r.Reference("closingDialogue", route.closingDialogue);
}

}  // namespace kemu
