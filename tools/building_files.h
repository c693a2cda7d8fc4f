#pragma once
// The two files kemu-buildings writes for a building: its building file
// (resources/KeMuRoutes/Edificios/<id>.json), of which it sets only the
// geometry fields and the model reference, keeping every other field and the
// order the authors gave them; and its box template
// (resources/KeMuModels/<id>.json), which it writes whole.

#include <optional>
#include <string>
#include <string_view>

#include "tools/building_geometry.h"

namespace kemu::buildings {

// Resource path of a building's box template, without extension.
std::string ModelResourcePath(std::string_view buildingId);

// The box the template holds and the building file names as the model's
// local size, in metres: the geometry rounded as it is written.
struct BoxSize {
  double width = 0;   // x: along the facade
  double height = 0;  // y: the bottom at 0
  double depth = 0;   // z: the facade on the +z face
};

struct BuildingFileUpdate {
  std::string text;   // the new file; empty on failure
  BoxSize box;        // what the template must hold
  std::string error;  // why the existing text cannot be updated, when text is empty
};

// `existing` is the file's current text, or none for a new file. The height
// stays as the file gives it (its model size's y) when that is above 0, else
// `defaultHeight`. A new file gets the building id and the geometry fields in
// the building definition's order; fields an existing file lacks are added at
// its end.
BuildingFileUpdate UpdateBuildingFile(std::optional<std::string_view> existing, std::string_view buildingId,
                                      const BuildingGeometry& geometry, double defaultHeight);

// The box template: a box mesh and collider `box` large with its bottom at
// the root, and a child "Entrada" tagged "Entrada" on the middle of its +z face.
std::string BuildingTemplateText(std::string_view buildingId, const BoxSize& box);

// What the legs of a route need to know of a building file.
struct BuildingDoor {
  std::string resolvedId;  // buildingId, else the file's stem
  GeoPoint door;           // centre moved half the depth along the facade's bearing
};

struct BuildingDoorRead {
  std::optional<BuildingDoor> door;
  std::string error;  // why there is none, when empty
};

// From a building file's text; a file without a captured real location has no door.
BuildingDoorRead ReadBuildingDoor(std::string_view text, std::string_view stem);

}  // namespace kemu::buildings
