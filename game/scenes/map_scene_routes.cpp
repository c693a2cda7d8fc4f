#include "game/scenes/map_scene_routes.h"

#include <string>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/store/asset_reader.h"
#include "engine/ui/document/ui_document.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/dialogue_toolkit_presenter.h"
#include "game/routes/kemu_caminata_editor.h"
#include "game/routes/route_catalog.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_manager.h"
#include "game/routes/route_minigame_launcher.h"
#include "game/scenes/kemu_minijuego_de_muestra.h"

namespace kemu {

void MapSceneRoutes::Build(engine::Engine& engine, bool minijuegoDeMuestra, int caminataHacia) {
  CrearCuadroDeDialogo(engine);
  // Every dialogue of the tour becomes a close-up of its speaker; the
  // director adds the guide's personal space at its start.
  engine.CreateObject("DialogueCameraDirector")->AddComponent<DialogueCameraDirector>();
  auto* guide = engine.CreateObject("RouteGuideManager")->AddComponent<RouteGuideManager>();
  // The route's legs are baked from door to door: show them rather than the
  // network's own search, which cannot join every door (the fort's stands
  // off its streets) and would leave that leg to the routing service.
  guide->settings.strategy.useBakedStreetNetwork = false;
  // The walk goes up to each door; the host waits beside it, a few metres
  // off, where the guide's destination is.
  guide->settings.arrivalDistanceMeters = ArriboMetros;

  const RouteCatalog catalog = RouteCatalog::Load({RutaDeMuestra});
  if (!catalog.ok()) {
    engine::Log::Error("[MapScene] Sin ruta: " + catalog.error);
    return;
  }
  // Inactive while its fields are set, as the scene file would have them
  // before the component wakes.
  engine::GameObject* object = engine.CreateObject("RouteManager");
  object->SetActive(false);
  auto* rutas = object->AddComponent<RouteManager>();
  rutas->routes = catalog.routes;
  rutas->modoColocacion = BuildingPlacementMode::UbicacionRealAnclada;
  object->SetActive(true);
  CrearLanzador(engine, minijuegoDeMuestra);
  if (caminataHacia >= 0 && !catalog.routes.empty()) CrearCaminata(engine, *catalog.routes.front(), caminataHacia);
}

void MapSceneRoutes::CrearCaminata(engine::Engine& engine, const RouteDefinition& ruta, int destino) {
  auto* caminata = engine.CreateObject("KemuCaminataEditor")->AddComponent<KemuCaminataEditor>();
  for (const BuildingDefinitionRef& edificio : ruta.buildings) caminata->destinos.push_back({edificio, false});
  if (destino >= static_cast<int>(caminata->destinos.size())) {
    engine::Log::Warning("[MapScene] La ruta no tiene edificio " + std::to_string(destino) +
                         " para la caminata simulada.");
    return;
  }
  caminata->alimentarUbicacion = true;
  caminata->destinos[static_cast<std::size_t>(destino)].ir = true;  // it starts walking when the scene starts
}

void MapSceneRoutes::CrearLanzador(engine::Engine& engine, bool minijuegoDeMuestra) {
  engine::GameObject* object = engine.CreateObject("RouteMinigameLauncher");
  object->SetActive(false);
  auto* launcher = object->AddComponent<RouteMinigameLauncher>();
  if (minijuegoDeMuestra) {
    // The route's own building asset: triggers match it by identity.
    const auto building = engine::LoadAsset<BuildingDefinition>(engine.resources(), EdificioDelMinijuego);
    if (building.ok())
      launcher->triggers.push_back({building.asset, KemuMinijuegoDeMuestra::Escena, true, ""});
    else
      engine::Log::Error("[MapScene] Sin minijuego de muestra: " + building.error);
  }
  object->SetActive(true);
}

// The manager has no view of its own here: the box shows its lines in the
// chosen language, speaks the dialogue's voice and holds the end for it.
DialogueManager* MapSceneRoutes::CrearCuadroDeDialogo(engine::Engine& engine) {
  auto* manager = engine.CreateObject("DialogueManager")->AddComponent<DialogueManager>();
  engine::GameObject* box = engine.CreateObject("DialogueBox");
  auto* document = box->AddComponent<engine::UIDocument>();
  document->layoutPath = DocumentoDelCuadro;
  document->styleSheets = {EstiloDelCuadro};
  document->sortingOrder = 100;
  box->AddComponent<DialogueToolkitPresenter>()->document = document;
  return manager;
}

}  // namespace kemu
