/*
 * Adds the main menu to the map scene and then the guide's first-run tour, whose two dialogues are
 * loaded from the engine's resources. The menu is built first, and the tour's object is switched
 * on only once both dialogues are assigned.
 */
#include "game/scenes/map_scene_menu.h"

#include <string>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/store/asset_reader.h"
#include "game/dialogue/nubaro_onboarding_controller.h"
#include "game/menu/kemu_main_menu_controller.h"

namespace kemu {
namespace {

// A failed load is logged, and the caller carries on with whatever reference the result holds.
CharacterDialogueRef Cargar(engine::Engine& engine, const char* path) {
  auto loaded = engine::LoadAsset<CharacterDialogueSO>(engine.resources(), path);
  if (!loaded.ok()) engine::Log::Error("[MapScene] Sin dialogo del recorrido inicial: " + loaded.error);
  return loaded.asset;
}

}  // namespace

void MapSceneMenu::Build(engine::Engine& engine) {
  KemuMainMenuController::Build(engine);
  const CharacterDialogueRef bienvenida = Cargar(engine, Bienvenida);
  const CharacterDialogueRef despedida = Cargar(engine, Despedida);
  engine::GameObject* object = engine.CreateObject("NubaroOnboarding");
  // Kept inactive so that the component does not wake before its dialogues are set.
  object->SetActive(false);
  auto* tour = object->AddComponent<NubaroOnboardingController>();
  tour->dialogoBienvenida = bienvenida;
  tour->dialogoDespedida = despedida;
  object->SetActive(true);
}

}  // namespace kemu
