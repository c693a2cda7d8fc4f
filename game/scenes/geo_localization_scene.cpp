/*
 * Assembles the map scene in code, by creating objects and attaching components to them. Build
 * makes the GPS service and the camera first, then the avatar, and the map last, because the map's
 * player controller is handed the avatar's transform. The avatar is a tagged parent that gets
 * moved, with a separate child model that carries the animation. After Build returns, the
 * components do the work; nothing here runs per frame.
 */
#include "game/scenes/geo_localization_scene.h"

#include <memory>

#include "engine/anim/animator.h"
#include "engine/mapview/camera_orbit.h"
#include "engine/mapview/map_input_controller.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_cache.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/render/camera.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/store/data_folder.h"
#include "game/map/gps_location_service.h"
#include "game/map/kemu_retencion_niveles_zoom.h"
#include "game/map/map_player_controller.h"
#include "game/map/map_status_printer.h"
#include "game/map/rumbal_map_setup.h"

namespace kemu {
namespace {

// The avatar model's animation controller: the one flag the avatar drives.
std::shared_ptr<const engine::AnimatorController> ControladorNubaro() {
  // Made on the first call and then shared by each avatar built later, which works because the
  // controller is const.
  static const auto controller = std::make_shared<const engine::AnimatorController>(
      engine::AnimatorController{"NubaroPlayer", {{"IsRunning", engine::AnimatorParameterType::Bool}}});
  return controller;
}

engine::GameObject* CrearAvatar(engine::Engine& engine) {
  engine::GameObject* player = engine.CreateObject("Player");
  player->SetTag("Player");
  // The model hangs below the player, so it follows the parent's transform while its animator
  // stays on the child.
  engine::GameObject* model = engine.CreateObject("NubaroModel", &player->transform());
  model->AddComponent<engine::Animator>()->SetController(ControladorNubaro());
  return player;
}

void CrearMapa(engine::Engine& engine, engine::GameObject& player) {
  engine::GameObject* map = engine.CreateObject("Map");
  map->SetTag("Map");
  auto* cache = map->AddComponent<engine::TileCache>();
  // With no data folder the path is empty and the call is skipped; otherwise the tiles would be
  // pointed at "/tiles" in the root of the file system.
  if (const std::string data = engine::DataFiles::Path(); !data.empty()) cache->SetStorageFolder(data + "/tiles");
  auto* view = map->AddComponent<engine::MapView>();
  // Until the first fix the map shows the GPS service's default position.
  view->SetCenter(GPSLocationService::DefaultLongitude, GPSLocationService::DefaultLatitude);
  map->AddComponent<engine::TileSetControl>();
  map->AddComponent<engine::CameraOrbit>();
  map->AddComponent<engine::MapInputController>();
  map->AddComponent<RumbalMapSetup>();
  map->AddComponent<KemuRetencionNivelesZoom>();
  map->AddComponent<MapPlayerController>()->playerTransform = &player.transform();
  map->AddComponent<MapStatusPrinter>();
}

}  // namespace

void GeoLocalizationScene::Build(engine::Engine& engine, engine::Scene&) {
  engine.CreateObject("GPSLocationService")->AddComponent<GPSLocationService>();
  engine::GameObject* camera = engine.CreateObject("Main Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<engine::Camera>();
  engine::GameObject* player = CrearAvatar(engine);
  CrearMapa(engine, *player);
}

}  // namespace kemu
