#pragma once
// One authored route: its buildings in visit order and the guide's closing
// dialogue. A typed asset (resources/KeMuRoutes/<stem>.json, read once per
// resources folder and shared), fields by name; "buildings" lists building
// asset paths, and a `null` entry stays as an empty entry that counts (the
// route manager skips it with a warning).

#include <memory>
#include <string>
#include <vector>

#include "game/dialogue/character_dialogue_so.h"
#include "game/routes/building_definition.h"

namespace engine {
class AssetReader;
}

namespace kemu {

struct RouteDefinition {
  static constexpr const char* DefaultRouteName = "Ruta sin nombre";
  static constexpr const char* NameKeyPrefix = "ruta.";

  std::string assetName;  // the file stem; the id when routeId is empty
  std::string assetPath;  // the resource file it was read from, for messages

  std::string routeId;                           // stable id, part of the visit keys; empty: the asset's name
  std::string routeName = DefaultRouteName;      // visible name; fallback of LocalizedName
  std::string description;                       // free text
  std::vector<BuildingDefinitionRef> buildings;  // visit order; an entry may be empty
  CharacterDialogueRef closingDialogue;          // the guide's words after the last building; none

  const std::string& ResolvedId() const { return routeId.empty() ? assetName : routeId; }
  // "ruta." + ResolvedId in lower case, the same on every device.
  std::string NameKey() const;
  // The UI string of NameKey in the current language when the table has it, else routeName.
  std::string LocalizedName() const;
  int BuildingCount() const { return static_cast<int>(buildings.size()); }
};

using RouteDefinitionRef = std::shared_ptr<const RouteDefinition>;

void ReadAsset(engine::AssetReader& reader, RouteDefinition& route);

}  // namespace kemu
