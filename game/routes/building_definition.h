#pragma once
// One landmark building of a route, as authored: its stable and backend
// identity, its model, where it stands (at test offsets from the player's
// first fix, or anchored at its real coordinates, bearing and size), its host
// character, its interaction, arrival and dialogue-camera overrides, and the
// guide's transition dialogue that leads to it.
//
// A typed asset (resources/KeMuRoutes/Edificios/<stem>.json), read once per
// resources folder and shared, fields by their names below; missing ones keep
// these defaults. References are resource paths: modelPrefab and
// hostCharacterPrefab name object templates, dialogue and
// introTransitionDialogue dialogue assets, icon an image. Coordinates are
// read as doubles. A value outside its range (a bearing of 400°) is an error
// naming the field, not a quietly turned building.

#include <memory>
#include <string>

#include "engine/base/math.h"
#include "game/dialogue/character_dialogue_so.h"

namespace engine {
class AssetReader;
struct ImageAsset;
struct ObjectTemplate;
}  // namespace engine

namespace kemu {

struct BuildingDefinition {
  static constexpr const char* DefaultDisplayName = "Edificio sin nombre";
  static constexpr const char* NameKeyPrefix = "edificio.";

  std::string assetName;  // the file stem; the id when buildingId is empty
  std::string assetPath;  // the resource file it was read from, for messages

  std::string buildingId;                 // stable id, key of the visit; empty: the asset's name
  int idEdificioBackend = -1;             // id in the backend's building list; -1 unknown
  std::string nombreEnBackend;            // the backend's name when it differs from displayName
  std::string displayName = DefaultDisplayName;
  std::string description;                // historic note; nothing reads it yet
  std::shared_ptr<const engine::ObjectTemplate> modelPrefab;  // model spawned on the map; none
  std::string modelPrefabAddressable;     // address in the content catalogue; empty: none
  std::shared_ptr<const engine::ImageAsset> icon;             // for route listings; none
  float modelScaleMultiplier = 1;         // extra scale of a spawned model
  float offsetMetersNorth = 90;           // test placement: metres north of the first fix
  float offsetMetersEast = 0;             // test placement: metres east of the first fix
  float heightOffset = 0;                 // world units above the map mesh
  float arrivalDistanceOverride = -1;     // guide arrival radius for this building; <= 0 the guide's
  CharacterDialogueRef dialogue;          // played when tapped, before the objective; none
  std::shared_ptr<const engine::ObjectTemplate> hostCharacterPrefab;  // the host character; none
  engine::Vector3 hostOffsetLocal{15, 0, 60};  // only x is read: the host's sideways nudge
  float hostScale = 28;                   // host authoring scale at the reference zoom
  float hostExtraClearance = 2.5f;        // world units beyond the host's own clearance from the door
  bool anclajeRealListo = false;          // real location, bearing and size are captured
  double latitudReal = 0;                 // centre of the footprint, degrees
  double longitudReal = 0;
  float rumboFachadaGrados = 0;           // compass bearing the main facade faces, 0..360
  float giroFachadaModeloGrados = 0;      // model side holding the facade: 0 +Z, 90 +X, 180 -Z, 270 -X
  float anchoRealMetros = 0;              // facade length; <= 0 no real scaling
  float fondoRealMetros = 0;              // depth behind the facade
  float ajusteEscalaReal = 1;             // fine factor on the real scale
  engine::Vector3 tamanoModeloLocalFijo;  // model size in local units; all > 0: used instead of measuring
  float exageracionAltura = 1;            // factor on the height alone
  float hostScaleAnclado = -1;            // host scale in the anchored placement; <= 0 hostScale
  bool anfitrionPosicionManualAnclado = false;   // anchored: the host stands at the manual pose
  engine::Vector3 anfitrionPosicionLocalAnclado;  // building local
  engine::Vector3 anfitrionRotacionLocalAnclado;  // Euler degrees
  float anfitrionEscalaLocalAnclado = -1; // anchored: > 0 fixes the host's local scale
  float distanciaInteraccionMetros = -1;  // largest interaction distance from the footprint; <= 0 general
  float camaraDialogoGiro = 0;            // dialogue camera yaw around the host, -90..90
  float camaraDialogoInclinacion = -1;    // dialogue camera tilt, -1..80; <= 0 the usual
  float camaraDialogoAlejamiento = 0;     // dialogue camera distance, 0..4; <= 0 the default
  CharacterDialogueRef introTransitionDialogue;  // the guide's dialogue leading here; none

  // buildingId when set, else the asset's name.
  const std::string& ResolvedId() const { return buildingId.empty() ? assetName : buildingId; }
  // "edificio." + ResolvedId in lower case, the same on every device.
  std::string NameKey() const;
  // The UI string of NameKey in the current language when the table has it, else displayName.
  std::string LocalizedName() const;
  bool TieneUbicacionReal() const { return anclajeRealListo && (latitudReal != 0 || longitudReal != 0); }
  float HostScaleFor(bool anchored) const { return anchored && hostScaleAnclado > 0 ? hostScaleAnclado : hostScale; }
};

using BuildingDefinitionRef = std::shared_ptr<const BuildingDefinition>;

void ReadAsset(engine::AssetReader& reader, BuildingDefinition& building);

}  // namespace kemu
