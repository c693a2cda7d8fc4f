#include "game/scenes/geo_localization_scene.h"

#include "engine/scene/engine.h"
#include "game/map/gps_location_service.h"

namespace kemu {

void GeoLocalizationScene::Build(engine::Engine& engine, engine::Scene&) {
  engine.CreateObject("GPSLocationService")->AddComponent<GPSLocationService>();
}

}  // namespace kemu
