// Taps on the route's buildings and the gates they pass: the route is
// started, it is this building's turn, the player is near. Each gate is
// answered by the tapped building's host, else by a notice.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "game/core/ui_strings.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/host_speech.h"
#include "game/dialogue/tap_to_open_dialogue.h"
#include "game/routes/route_host_character.h"
#include "game/routes/route_manager.h"
#include "game/ui/kemu_main_menu_hooks.h"

namespace kemu {
namespace {

struct GateLines {
  const char* spoken;  // the host's line
  const char* notice;  // the text shown when no host can speak
  bool rutas;          // the in-map menu's routes view opens after the line or the notice
};

// By RouteManager::Gate: the start gates send the player to the menu, where
// the route is started.
constexpr GateLines kGates[] = {
    {"ruta.gate_iniciar_hablado", "ruta.gate_iniciar_modal", true},  // Start
    {"ruta.gate_iniciar_hablado", "ruta.gate_activa_modal", true},   // StartGatedTap
    {"ruta.gate_turno_hablado", "ruta.gate_turno_modal", false},     // Turn
    {"ruta.gate_lejos_hablado", "ruta.gate_lejos_modal", false},     // Far
};

// Read when the line ends: the menu may have come or gone meanwhile.
void AbrirRutasDelMenu() {
  if (const auto& abrir = KemuMainMenuHooks::Get().abrirVistaDeRutas) abrir();
}

bool DialogueRuns() {
  const DialogueManager* m = DialogueManager::Instance();
  return m && m->IsDialogueActive();
}

// The building's speaking host: the first active host character on it or below it.
engine::GameObject* SpeakingHostOf(const RouteBuildingInstance* building) {
  if (!building) return nullptr;
  RouteHostCharacter* host = building->gameObject().GetComponentInChildren<RouteHostCharacter>(false);
  return host ? &host->gameObject() : nullptr;
}

}  // namespace

// The handler is stateless: it reaches whichever route manager lives when
// the tap comes, so it may stay installed after this one is gone.
void RouteManager::OnEnable() {
  TapToOpenDialogue::SetGatedTapHandler([](engine::GameObject& tapped) {
    RouteManager* manager = Instance();
    if (!manager) return false;
    manager->HandleGatedTap(&tapped);
    return true;
  });
}

void RouteManager::Update() { DetectTap(); }

void RouteManager::DetectTap() {
  if (!currentRoute_ || isCompleted_ || spawnedBuildings_.empty()) return;
  if (DialogueRuns()) {
    taps_.Cancel();
    return;
  }
  if (!cam_) cam_ = engine::Camera::main();
  if (!cam_) return;
  taps_.maxMovementPixels = maxTapMovementPixels;
  taps_.maxDurationSeconds = maxTapDurationSeconds;
  if (const std::optional<engine::Vector2> release = taps_.Step()) OnTapAt(*release);
}

void RouteManager::OnTapAt(engine::Vector2 release) {
  const engine::Ray ray = cam_->ScreenPointToRay({release.x, release.y, 0});
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray, hit, maxRaycastDistance, engine::LayerMask::kDefaultRaycastLayers,
                                engine::QueryTriggerInteraction::Collide))
    return;
  // A host stands under its building: a tap on the host is a tap on the building.
  if (auto* building = hit.collider->gameObject().GetComponentInParent<RouteBuildingInstance>())
    NotifyBuildingTapped(building);
}

void RouteManager::NotifyBuildingTapped(RouteBuildingInstance* building) {
  if (!currentRoute_ || isCompleted_ || !building) return;
  if (!routeStartedEventFired_) {
    SpeakGate(building, Gate::Start, {});
    return;
  }
  if (currentBuildingIndex_ < 0 || currentBuildingIndex_ >= static_cast<int>(spawnedBuildings_.size())) return;
  RouteBuildingInstance* current = LiveSlot(static_cast<std::size_t>(currentBuildingIndex_));
  if (building != current) {
    const BuildingDefinition* def = current ? current->Definition.get() : nullptr;
    SpeakGate(building, Gate::Turn, {def ? def->LocalizedName() : UIStrings::Get("ruta.edificio_actual")});
    return;
  }
  if (current->IsVisited) return;
  if (exigirCercania && !EstaCercaParaInteractuar(current)) {
    SpeakGate(building, Gate::Far, {});
    return;
  }
  if (playDialogueOnVisit && !building->DialogueAlreadyShown && building->ResolveDialogue() &&
      DialogueManager::Instance()) {
    pendingVisitInstance_ = building;
    SubscribeDialogueEnded();
    // A dialogue that did not start never ends: the objective must not wait
    // for the end of some later, unrelated dialogue. One that started and
    // ended at once has already opened it.
    if (!building->TryPlayDialogue() && pendingVisitInstance_.get() == building) {
      UnsubscribeDialogueEnded();
      pendingVisitInstance_.Reset();
      OpenObjective(building);
    }
    return;
  }
  OpenObjective(building);
}

void RouteManager::HandleGatedTap(engine::GameObject* tapped) {
  RouteBuildingInstance* building = tapped ? tapped->GetComponentInParent<RouteBuildingInstance>() : nullptr;
  if (!currentRoute_ || isCompleted_ || !routeStartedEventFired_) {
    SpeakGate(building, Gate::StartGatedTap, {});
    return;
  }
  if (building) NotifyBuildingTapped(building);
}

void RouteManager::SpeakGate(RouteBuildingInstance* building, Gate gate, const std::vector<std::string>& args) {
  if (DialogueRuns()) return;
  const GateLines& lines = kGates[static_cast<int>(gate)];
  engine::GameObject* host = SpeakingHostOf(building);
  const BuildingDefinition* def = building ? building->Definition.get() : nullptr;
  const std::string fallbackName = def ? def->LocalizedName() : std::string();
  const CharacterDialogueRef dialogue = building ? building->ResolveDialogue() : nullptr;
  const std::string name = HostSpeech::ResolveSpeakerName(host, dialogue.get(), fallbackName);
  // The building's own name follows the language; a character's name does not.
  const std::string nameKey = def && name == fallbackName ? def->NameKey() : std::string();
  std::function<void()> alTerminar;
  if (lines.rutas) alTerminar = AbrirRutasDelMenu;
  if (HostSpeech::SpeakKey(host, name, nameKey, lines.spoken, args, std::move(alTerminar))) return;
  const std::string aviso = UIStrings::Format(lines.notice, args);
  if (const auto& mostrar = KemuMainMenuHooks::Get().mostrarAvisoDeRuta) {
    mostrar(aviso, lines.rutas);
    return;
  }
  engine::Log::Warning("[RouteManager] " + aviso);
}

void RouteManager::SubscribeDialogueEnded() {
  DialogueManager* manager = DialogueManager::Instance();
  if (!manager) return;
  if (subscribedToDialogueEnded_ && dialogueEndedSource_.get() == manager) return;
  UnsubscribeDialogueEnded();
  dialogueEndedSource_ = manager;
  dialogueEndedSubscription_ = manager->OnDialogueEnded.Subscribe(
      [self = engine::Ref<RouteManager>(this)](const CharacterDialogueRef&) {
        if (RouteManager* live = self.get()) live->OnAnyDialogueEnded();
      });
  subscribedToDialogueEnded_ = true;
}

void RouteManager::UnsubscribeDialogueEnded() {
  // Ids count per event: only the manager subscribed to may hear this one.
  if (DialogueManager* manager = dialogueEndedSource_.get())
    manager->OnDialogueEnded.Unsubscribe(dialogueEndedSubscription_);
  dialogueEndedSource_.Reset();
  dialogueEndedSubscription_ = 0;
  subscribedToDialogueEnded_ = false;
}

void RouteManager::OnAnyDialogueEnded() {
  RouteBuildingInstance* building = pendingVisitInstance_.get();
  UnsubscribeDialogueEnded();
  pendingVisitInstance_.Reset();
  OpenObjective(building);
}

}  // namespace kemu
