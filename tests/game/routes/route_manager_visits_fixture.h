#pragma once
// A route manager world for visit tests: three buildings around the player's
// start (a: 15 m north, near; b: 120 m east; c: 120 m south, both far), each
// with its own host and its own id in the backend, the route's events
// recorded, a main camera that can be aimed at a building to tap it
// through the engine's input, and on request the minigame launcher with one
// building's minigame.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/accounts/kemu_progreso_cola.h"
#include "game/accounts/kemu_session_store.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/routes/route_manager.h"
#include "game/routes/route_minigame_launcher.h"
#include "tests/support/route_manager_world.h"

namespace kemu::test {

struct VisitsFixture : ::testing::Test {
  static constexpr std::int32_t kPlayerId = 7;
  // The screen's centre: where the camera aims.
  static constexpr engine::Vector2 kAimed{500, 1000};

  struct Visit {
    std::string building;
    int ordinal, total;
    bool operator==(const Visit&) const = default;
  };
  struct Advance {
    std::string building;
    int index, total;
    bool operator==(const Advance&) const = default;
  };

  RouteManagerWorld w;
  std::shared_ptr<BuildingDefinition> a = Near("a", 15, 0, 11);
  std::shared_ptr<BuildingDefinition> b = Near("b", 0, 120, 12);
  std::shared_ptr<BuildingDefinition> c = Near("c", -120, 0, 13);
  RouteManager* manager = nullptr;
  std::vector<std::string> objectivesReady;
  std::vector<Visit> visits;
  std::vector<Advance> advances;
  int completed = 0;

  std::shared_ptr<BuildingDefinition> Near(const std::string& id, double north, double east, std::int32_t backendId) {
    auto d = w.BuildingNear(id, north, east);
    d->hostCharacterPrefab = w.host;
    d->idEdificioBackend = backendId;
    return d;
  }

  // The manager on `route`, its events recorded, after its first frame.
  RouteManager& Spawn(std::shared_ptr<RouteDefinition> route,
                      const std::function<void(RouteManager&)>& configure = {}) {
    manager = &w.AddRouteManager([&](RouteManager& m) {
      m.routes = {route};
      if (configure) configure(m);
    });
    manager->OnBuildingObjectiveReady.Subscribe(
        [this](const RouteDefinitionRef&, const BuildingDefinitionRef& d) { objectivesReady.push_back(d->buildingId); });
    manager->OnBuildingVisited.Subscribe([this](const RouteDefinitionRef&, const BuildingDefinitionRef& d, int n,
                                                int total) { visits.push_back({d->buildingId, n, total}); });
    manager->OnAdvancedToBuilding.Subscribe(
        [this](const BuildingDefinitionRef& d, int i, int total) { advances.push_back({d->buildingId, i, total}); });
    manager->OnRouteCompleted.Subscribe([this](const RouteDefinitionRef&) { ++completed; });
    w.Step();
    return *manager;
  }
  RouteBuildingInstance* Slot(int i) const { return manager->spawnedBuildings().at(static_cast<std::size_t>(i)).get(); }

  static void SignIn() { KemuSessionStore::SaveSession("token-7", 3600, kPlayerId, "Ana", "ana@example.org"); }
  // What progress sync holds for the building, offline: the score and seconds handed over.
  static const Pendiente* Queued(std::int32_t backendId) {
    static Cola cola;
    cola = KemuProgresoCola::Leer(KemuProgresoCola::Clave(kPlayerId));
    for (const Pendiente& p : cola.items)
      if (p.idEdificio == backendId) return &p;
    return nullptr;
  }

  // --- what the dialogue manager shows ----------------------------------------------
  bool Speaking() const { return w.dialogue && w.dialogue->IsDialogueActive(); }
  const DialogueLine* Line() const {
    const CharacterDialogueRef& d = w.dialogue->currentDialogue();
    return Speaking() && d && !d->lines.empty() ? &d->lines.front() : nullptr;
  }
  std::string SpokenKey() const { return Line() ? Line()->textKey : std::string(); }
  void EndDialogue() {
    if (Speaking()) w.dialogue->ForceEndDialogue();
    w.Step();
  }

  // --- a minigame -----------------------------------------------------------------------
  static constexpr const char* kMinigame = "Minijuego";
  RouteMinigameLauncher* launcher = nullptr;

  // The launcher, after the manager, opening `building`'s minigame: a scene
  // of one camera that takes 0.2 s to load.
  RouteMinigameLauncher& AddLauncher(const BuildingDefinitionRef& building) {
    engine::Engine& e = w.world.engine();
    e.scenes().registry().Register(kMinigame, engine::SceneDef{[](engine::Engine& en, engine::Scene&) {
                                                                  en.CreateObject("Camara")->AddComponent<engine::Camera>();
                                                                },
                                                                0.2});
    engine::GameObject* object = e.CreateObject("RouteMinigameLauncher");
    object->SetActive(false);
    launcher = object->AddComponent<RouteMinigameLauncher>();
    launcher->triggers = {{building, kMinigame, false, ""}};
    object->SetActive(true);
    w.Step();
    return *launcher;
  }
  // Steps until the launcher's sequence has ended.
  bool MinigameSettled() {
    return w.StepUntil([&] { return !launcher->SequenceRunning(); }, 600);
  }

  // --- taps through the engine's input ------------------------------------------------
  engine::GameObject* camera = nullptr;
  engine::Input* input = nullptr;

  // The main camera, 80 units south of the building's body and 60 above it,
  // looking at its centre.
  void AimAt(const RouteBuildingInstance& building) {
    if (!camera) {
      w.world.engine().device().SetScreenSize(1000, 2000);
      camera = w.world.engine().CreateObject("Main Camera");
      camera->SetTag("MainCamera");
      camera->AddComponent<engine::Camera>();
      input = &engine::Input::For(w.world.engine());
      input->touchscreenPresent = true;
    }
    const engine::Vector3 centre = BodyCentre(building);
    camera->transform().SetPosition(centre + engine::Vector3{0, 60, -80});
    camera->transform().LookAt(centre);
  }
  static engine::Vector3 BodyCentre(const RouteBuildingInstance& building) {
    const auto* body = building.gameObject().GetComponent<engine::Renderer>();
    return body ? body->bounds().center : building.transform().position();
  }
  // A finger down at the aimed point and up `moved` pixels to the right after
  // `seconds`.
  void Touch(float moved, double seconds) {
    input->InjectTouch(1, engine::TouchPhase::Began, kAimed);
    w.Step(0.01);
    input->InjectTouch(1, engine::TouchPhase::Ended, kAimed + engine::Vector2{moved, 0});
    w.Step(seconds);
  }
};

}  // namespace kemu::test
