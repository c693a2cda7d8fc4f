/*
 * Builds the scene that dialogue-camera tests run in, and adds characters, boxes and a route
 * target to it on demand. The constructor creates camera, map, guide and dialogue manager in that
 * order, places the camera and runs one frame, so a test receives a scene already started.
 * Whatever is drawn goes through one cube helper, which leaves position and size to the object's
 * transform. Some helpers step a frame themselves and some leave that to the test, which matters
 * when a test counts frames.
 */
#include "tests/support/dialogue_camera_world.h"

#include <memory>

#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/game_object.h"
#include "game/map/geo_anchored_building.h"
#include "tests/support/no_tile_fetcher.h"

namespace kemu::test {
namespace {

// Sets no scale: callers size the box through the transform, before or after this call.
engine::MeshRenderer* AddCube(engine::GameObject& object) {
  object.AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
  return object.AddComponent<engine::MeshRenderer>();
}

}  // namespace

DialogueCameraWorld::DialogueCameraWorld() : DialogueCameraWorld(DialogueCameraWorldOptions{}) {}

DialogueCameraWorld::DialogueCameraWorld(const DialogueCameraWorldOptions& options) {
  engine::Engine& e = world.engine();
  engine::GameObject* cameraObject = e.CreateObject("Main Camera");
  cameraObject->SetTag("MainCamera");
  camera = cameraObject->AddComponent<engine::Camera>();

  mapObject = e.CreateObject("Map");
  mapObject->SetTag("Map");
  map = mapObject->AddComponent<engine::MapView>();
  // Without a URL the fetcher is replaced; with one, the map keeps its own fetcher and only the
  // address changes.
  if (options.tileUrl.empty())
    map->tileManager().SetFetcher(std::make_shared<NoTileFetcher>());
  else
    map->providerUrl = options.tileUrl;
  tiles = mapObject->AddComponent<engine::TileSetControl>();
  tiles->compressTextures = false;
  // The tile set spans the same kMapSize as the ground box below, so the drawn map and the
  // geographic conversion cover the same area.
  tiles->Resize(1024, 1024, kMapSize, kMapSize);
  map->SetCenter(7.4230, 43.73125);  // Monaco-Ville
  map->SetZoom(options.zoom);
  orbit = mapObject->AddComponent<engine::CameraOrbit>();
  orbit->tilt = 45;
  orbit->distance = 60;
  // The drawn map: a flat box as wide as the tile set, its top at y = 0.
  engine::GameObject* ground = e.CreateObject("MapMesh", &mapObject->transform());
  // Half of the 0.1 thickness is 0.05, so a centre at -0.05 brings the top to 0.
  ground->transform().SetLocalPosition({0, -0.05f, 0});
  ground->transform().SetLocalScale({kMapSize, 0.1f, kMapSize});
  mapMesh = AddCube(*ground);

  player = e.CreateObject("Player");
  player->SetTag("Player");
  guide.object = e.CreateObject("NubaroModel", &player->transform());
  // Centred at y = 1 with height 2, the box runs from 0 to 2 and stands on the ground.
  guide.object->transform().SetLocalPosition({0, 1, 0});
  guide.object->transform().SetLocalScale({1, 2, 1});
  guide.box = AddCube(*guide.object);
  guide.dialogue = Dialogo("Nubaro");
  guide.connector = guide.object->AddComponent<CharacterAnimationDialogueConnector>();
  guide.connector->ownDialogue = guide.dialogue;

  dialogues = e.CreateObject("DialogueManager")->AddComponent<DialogueManager>();
  // Puts the camera in its orbit before the first frame runs.
  orbit->UpdateCameraPosition();
  Step();
}

HablanteDePrueba DialogueCameraWorld::AddHost(const std::string& name, engine::Vector3 buildingCentre) {
  engine::Engine& e = world.engine();
  HablanteDePrueba h;
  h.building = e.CreateObject(name + "_Edificio");
  // `buildingCentre` is a point on the ground: with a height of 6, a y of 0 becomes a box centre
  // at 3, spanning 0 to 6.
  h.building->transform().SetPosition(buildingCentre + engine::Vector3{0, kBuildingSize.y / 2, 0});
  h.building->transform().SetLocalScale(kBuildingSize);
  AddCube(*h.building);
  // Inactive while its fields are set, as the route manager builds hosts.
  h.object = e.CreateObject(name, &h.building->transform());
  h.object->SetActive(false);
  h.box = AddCube(*h.object);
  h.host = h.object->AddComponent<RouteHostCharacter>();
  h.host->building = h.building;
  h.dialogue = Dialogo(name);
  h.connector = h.object->AddComponent<CharacterAnimationDialogueConnector>();
  h.connector->ownDialogue = h.dialogue;
  // No frame is stepped after this, unlike in AddTargetBuilding and AddMapSetup.
  h.object->SetActive(true);
  return h;
}

engine::MeshRenderer* DialogueCameraWorld::AddBox(const std::string& name, engine::Vector3 centre,
                                                  engine::Vector3 size) {
  engine::GameObject* object = world.engine().CreateObject(name);
  // Here `centre` is the middle of the box, not its foot as in AddHost.
  object->transform().SetPosition(centre);
  object->transform().SetLocalScale(size);
  return AddCube(*object);
}

engine::GameObject* DialogueCameraWorld::AddTargetBuilding(float metresNorth) {
  engine::Engine& e = world.engine();
  // Later calls reuse the guide and only move its target; the earlier building stays in the scene.
  if (routeGuide == nullptr) routeGuide = e.CreateObject("RouteGuide")->AddComponent<RouteGuideManager>();
  // Read once, at the call: if the guide walks on, the building does not follow. Dividing metres
  // by metres per degree gives the latitude offset, and the longitude is kept.
  const engine::GeoPoint guia = tiles->WorldToGeo(player->transform().position());
  engine::GameObject* building = e.CreateObject("Edificio objetivo");
  AddCube(*building);
  auto* anchor = building->AddComponent<GeoAnchoredBuilding>();
  anchor->ConfigurarUbicacionFija(guia.lat + metresNorth / GeoAnchoredBuilding::MetersPerDegreeLat, guia.lon, 0, 0, 0, 0, 1,
                                  1, 0, kBuildingSize);
  routeGuide->targetBuilding = building;
  Step();
  return building;
}

RumbalMapSetup* DialogueCameraWorld::AddMapSetup() {
  auto* setup = mapObject->AddComponent<RumbalMapSetup>();
  // The set-up gets its first frame before the flag is raised, so its start-up code has already
  // run.
  Step();
  setup->mapInteractionReady = true;
  return setup;
}

// Lines count from 1: ("Nubaro", 2) gives "Nubaro dice algo 1." and "Nubaro dice algo 2.". Each
// call makes a new object, though the id is the same for the same speaker.
CharacterDialogueRef DialogueCameraWorld::Dialogo(const std::string& speaker, int lines) {
  auto d = std::make_shared<CharacterDialogueSO>();
  d->id = "camara_" + speaker;
  d->characterName = speaker;
  for (int i = 0; i < lines; ++i) {
    DialogueLine line;
    line.text = speaker + " dice algo " + std::to_string(i + 1) + ".";
    d->lines.push_back(line);
  }
  return d;
}

}  // namespace kemu::test
