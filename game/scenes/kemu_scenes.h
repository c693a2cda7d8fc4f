#pragma once
// The scenes the build contains, by name, and the first one to load.

#include <string>

#include "game/scenes/boot_scene.h"

namespace engine {
class SceneRegistry;
}

namespace kemu {

// The build starts in "Boot", the intro video.
inline constexpr const char* PrimeraEscena = "Boot";
// The map scene.
inline constexpr const char* EscenaMapa = "GeoLocalization";

struct KemuSceneOptions {
  std::string trasArranque = KemuBootScene::Siguiente;  // where the intro hands over; default the pre-login menu
  bool jugadorGuionado = false;  // a scripted player walks the tour and the map scene reports it; default off
  // The stand-in minigame scene, opened at the sample route's cathedral; default off
  bool minijuegoDeMuestra = false;
  // Development: the walk simulator walks the player to this building of the
  // route (its index), in place of the device's position; default -1, off
  int caminataHacia = -1;
};

void RegisterScenes(engine::SceneRegistry& registry, const KemuSceneOptions& options = {});

}  // namespace kemu
