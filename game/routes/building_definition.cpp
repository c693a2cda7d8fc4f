/*
 * Fills a BuildingDefinition from its asset file and derives the name shown for it. ReadAsset
 * records the asset's name and path first, then hands the same reader to one helper per group of
 * fields; failures gather in the reader, which is asked at the end whether the read went well. The
 * struct's defaults matter here, since a field absent from the file keeps them.
 */
#include "game/routes/building_definition.h"

#include "engine/render/image_asset.h"
#include "engine/store/asset_reader.h"
#include "engine/templates/object_template.h"
#include "game/routes/route_name_key.h"

namespace kemu {
namespace {

void ReadIdentity(engine::AssetReader& r, BuildingDefinition& b) {
  r.String("buildingId", b.buildingId);
  r.Int("idEdificioBackend", b.idEdificioBackend);
  r.String("nombreEnBackend", b.nombreEnBackend);
  r.String("displayName", b.displayName);
  r.String("description", b.description);
  r.Reference("modelPrefab", b.modelPrefab);
  r.String("modelPrefabAddressable", b.modelPrefabAddressable);
  r.Reference("icon", b.icon);
  r.Number("modelScaleMultiplier", b.modelScaleMultiplier);
}

void ReadTestPlacement(engine::AssetReader& r, BuildingDefinition& b) {
  r.Number("offsetMetersNorth", b.offsetMetersNorth);
  r.Number("offsetMetersEast", b.offsetMetersEast);
  r.Number("heightOffset", b.heightOffset);
  r.Number("arrivalDistanceOverride", b.arrivalDistanceOverride);
  r.Reference("dialogue", b.dialogue);
}

void ReadHost(engine::AssetReader& r, BuildingDefinition& b) {
  r.Reference("hostCharacterPrefab", b.hostCharacterPrefab);
  r.Vector3("hostOffsetLocal", b.hostOffsetLocal);
  r.Number("hostScale", b.hostScale);
  r.Number("hostExtraClearance", b.hostExtraClearance);
}

// A number of the field's authored range; outside it the file is refused.
void Ranged(engine::AssetReader& r, std::string_view field, float& out, float lo, float hi) {
  // Working on a copy and writing back only after the check leaves the default in place when the
  // field is absent or refused.
  float value = out;
  if (!r.Number(field, value)) return;
  if (value < lo || value > hi) {
    // The bounds are cast to int for the message, so pass whole numbers: a bearing of 400 gives
    // "expected a number from 0 to 360", while 0 and 360 themselves are accepted.
    r.Fail(field, "expected a number from " + std::to_string(static_cast<int>(lo)) + " to " +
                      std::to_string(static_cast<int>(hi)));
    return;
  }
  out = value;
}

void ReadRealLocation(engine::AssetReader& r, BuildingDefinition& b) {
  r.Bool("anclajeRealListo", b.anclajeRealListo);
  r.Double("latitudReal", b.latitudReal);
  r.Double("longitudReal", b.longitudReal);
  // Ranged works in float, too coarse for coordinates: near longitude 100 a float step is about
  // 0.0000076 degrees, close to a metre at the equator. Absent coordinates stay 0 and pass.
  if (b.latitudReal < -90 || b.latitudReal > 90) r.Fail("latitudReal", "expected degrees from -90 to 90");
  if (b.longitudReal < -180 || b.longitudReal > 180) r.Fail("longitudReal", "expected degrees from -180 to 180");
  Ranged(r, "rumboFachadaGrados", b.rumboFachadaGrados, 0, 360);
  r.Number("giroFachadaModeloGrados", b.giroFachadaModeloGrados);
  r.Number("anchoRealMetros", b.anchoRealMetros);
  r.Number("fondoRealMetros", b.fondoRealMetros);
  r.Number("ajusteEscalaReal", b.ajusteEscalaReal);
  r.Vector3("tamanoModeloLocalFijo", b.tamanoModeloLocalFijo);
  r.Number("exageracionAltura", b.exageracionAltura);
}

void ReadAnchoredHost(engine::AssetReader& r, BuildingDefinition& b) {
  // Left at -1, this makes HostScaleFor fall back on hostScale even when anchored.
  r.Number("hostScaleAnclado", b.hostScaleAnclado);
  r.Bool("anfitrionPosicionManualAnclado", b.anfitrionPosicionManualAnclado);
  r.Vector3("anfitrionPosicionLocalAnclado", b.anfitrionPosicionLocalAnclado);
  r.Vector3("anfitrionRotacionLocalAnclado", b.anfitrionRotacionLocalAnclado);
  r.Number("anfitrionEscalaLocalAnclado", b.anfitrionEscalaLocalAnclado);
}

void ReadVisit(engine::AssetReader& r, BuildingDefinition& b) {
  r.Number("distanciaInteraccionMetros", b.distanciaInteraccionMetros);
  Ranged(r, "camaraDialogoGiro", b.camaraDialogoGiro, -90, 90);
  // The range starts at -1 so that the default, which stands for the usual tilt, is itself a legal
  // value.
  Ranged(r, "camaraDialogoInclinacion", b.camaraDialogoInclinacion, -1, 80);
  Ranged(r, "camaraDialogoAlejamiento", b.camaraDialogoAlejamiento, 0, 4);
  r.Reference("introTransitionDialogue", b.introTransitionDialogue);
}

}  // namespace

std::string BuildingDefinition::NameKey() const { return RouteNameKey(NameKeyPrefix, ResolvedId()); }

std::string BuildingDefinition::LocalizedName() const { return LocalizedNameOr(NameKey(), displayName); }

void ReadAsset(engine::AssetReader& r, BuildingDefinition& b) {
  b.assetName = r.name();
  b.assetPath = r.file().path;
  ReadIdentity(r, b);
  ReadTestPlacement(r, b);
  ReadHost(r, b);
  ReadRealLocation(r, b);
  ReadAnchoredHost(r, b);
  ReadVisit(r, b);
  // Comes after all the groups, so a file that has already failed gets no extra warning.
  if (r.ok() && b.buildingId.empty())
    r.Warn("buildingId", "missing; the building's visits are kept under its file name \"" + b.assetName +
                             "\", so renaming the file loses them. Give it a buildingId.");
}

}  // namespace kemu
