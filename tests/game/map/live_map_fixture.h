#pragma once
// A live map as the map scene has it, in a fresh test world: a GPS service on
// a scripted location source, the map object (view, tile-set, orbit, input
// controller, cache, optionally the map set-up) pointed at a loopback tile
// server, the main camera, and the avatar controller driving the object
// tagged "Player" with a model child that carries an animator.

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/location/location_scripted_source.h"
#include "engine/location/location_service.h"
#include "engine/mapview/camera_orbit.h"
#include "engine/mapview/map_input_controller.h"
#include "engine/mapview/map_input_hooks.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_cache.h"
#include "engine/mapview/tile_manager.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/render/camera.h"
#include "engine/render/texture_settings.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/core/kemu_device_memory.h"
#include "game/map/geo_anchor_origin.h"
#include "game/map/gps_location_service.h"
#include "game/map/kemu_tile_texture_optimizer.h"
#include "game/map/map_input_gate.h"
#include "game/map/map_player_controller.h"
#include "game/map/map_zoom_scale_reference.h"
#include "game/map/rumbal_map_setup.h"
#include "tests/support/test_world.h"
#include "tests/support/tile_server.h"

namespace kemu::test {

// By the Cathedral of the sample city.
constexpr double kLat0 = 43.7303, kLon0 = 7.4228;
constexpr double kMetersPerDegLat = 111320.0;

inline double NorthDeg(double meters) { return meters / kMetersPerDegLat; }
inline double EastDeg(double meters, double lat = kLat0) {
  return meters / (kMetersPerDegLat * std::cos(lat * std::numbers::pi / 180.0));
}
// Flat metres between two points (east and north from a to b).
inline double FlatMeters(double latA, double lonA, double latB, double lonB) {
  const double e = (lonB - lonA) * kMetersPerDegLat * std::cos(latA * std::numbers::pi / 180.0);
  const double n = (latB - latA) * kMetersPerDegLat;
  return std::hypot(e, n);
}

struct LiveMapOptions {
  bool withSetup = false;       // add the map set-up; default off (avatar tests)
  bool locationEnabled = true;  // the device's location switch at start; default on
  bool stallTiles = false;      // the tile server never answers; default off
  int ramMB = 2048;             // small mesh, few tiles; default 2048 MB
  int texturePx = 4096;         // tile-set size without the set-up; default the high grade's
  float sizeUnits = 840;        // world units; default the high grade's
  // Runs on the inactive map before anything awakes (fields as a scene would set them).
  std::function<void(kemu::MapPlayerController&, kemu::RumbalMapSetup*)> before = {};
};

struct LiveMap {
  explicit LiveMap(LiveMapOptions o = {}) : world(TestWorldOptions{{}, o.ramMB, 4}) {
    if (o.stallTiles) tiles.SetDefaultRule({.stall = true});
    world.engine().device().SetScreenSize(1080, 2400);
    engine::ScriptedLocationSource::Options so;
    so.enabledByUser = o.locationEnabled;
    auto owned = std::make_unique<engine::ScriptedLocationSource>(so);
    source = owned.get();
    engine::LocationService::Install(world.engine(), std::move(owned));
    source->SetPosition(kLat0, kLon0, 5);
    gps = world.engine().CreateObject("GPSLocationService")->AddComponent<kemu::GPSLocationService>();
    camera = world.engine().CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    player = world.engine().CreateObject("Player");
    player->SetTag("Player");
    engine::GameObject* model = world.engine().CreateObject("NubaroModel", &player->transform());
    animator = model->AddComponent<engine::Animator>();
    animator->SetController(std::make_shared<const engine::AnimatorController>(
        engine::AnimatorController{"Nubaro", {{"IsRunning", engine::AnimatorParameterType::Bool}}}));
    BuildMap(o);
    world.Step();
  }
  void BuildMap(const LiveMapOptions& o) {
    map = world.engine().CreateObject("Map");
    map->SetTag("Map");
    map->SetActive(false);
    cache = map->AddComponent<engine::TileCache>();
    cache->SetStorageFolder(world.dataPath() + "/tiles");
    view = map->AddComponent<engine::MapView>();
    view->providerUrl = tiles.urlTemplate();
    view->SetCenter(kLon0, kLat0);
    tileSet = map->AddComponent<engine::TileSetControl>();
    tileSet->compressTextures = false;
    tileSet->Resize(o.texturePx, o.texturePx, o.sizeUnits, o.sizeUnits);
    orbit = map->AddComponent<engine::CameraOrbit>();
    input = map->AddComponent<engine::MapInputController>();
    if (o.withSetup) setup = map->AddComponent<kemu::RumbalMapSetup>();
    avatar = map->AddComponent<kemu::MapPlayerController>();
    if (o.before) o.before(*avatar, setup);
    map->SetActive(true);
  }

  // Moves the scripted device position by metres from the start point.
  void WalkTo(double eastMeters, double northMeters) {
    source->SetPosition(kLat0 + NorthDeg(northMeters), kLon0 + EastDeg(eastMeters), 5);
  }
  double ShownMetersFrom(double lat, double lon) const {
    double sLat = 0, sLon = 0;
    avatar->TryGetDisplayedGeo(sLat, sLon);
    return FlatMeters(lat, lon, sLat, sLon);
  }
  // The same from where the GPS service publishes a device position (in single precision).
  double ShownMetersFromFix(double lat, double lon) const {
    return ShownMetersFrom(static_cast<float>(lat), static_cast<float>(lon));
  }
  float Yaw() const { return player->transform().rotation().eulerAngles().y; }

  TileServer tiles;  // outlives the world, which cancels its downloads first
  engine::LogCapture log;
  TestWorld world;
  engine::ScriptedLocationSource* source = nullptr;
  kemu::GPSLocationService* gps = nullptr;
  engine::GameObject* camera = nullptr;
  engine::GameObject* player = nullptr;
  engine::Animator* animator = nullptr;
  engine::GameObject* map = nullptr;
  engine::TileCache* cache = nullptr;
  engine::MapView* view = nullptr;
  engine::TileSetControl* tileSet = nullptr;
  engine::CameraOrbit* orbit = nullptr;
  engine::MapInputController* input = nullptr;
  kemu::RumbalMapSetup* setup = nullptr;
  kemu::MapPlayerController* avatar = nullptr;
};

}  // namespace kemu::test
