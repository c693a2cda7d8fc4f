// Objectives, the advance from building to building, the guide's
// transitions and the watchdog.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "engine/base/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/time.h"
#include "engine/store/preference_store.h"
#include "game/accounts/kemu_progreso_sync.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/nubaro_dialogue_player.h"
#include "game/map/geo_anchored_building.h"
#include "game/minigames/minigame_session_score.h"
#include "game/routes/minijuego_abierto.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_manager.h"

namespace kemu {
namespace {

// Moves a tour from one building to the next. OpenObjective completes an ungated building at once,
// while a gated one waits for an outside call to CompleteCurrentBuildingObjective; that stores the
// visit and calls Advance, which plays the transition and then starts the routine that traces the
// way. currentBuildingIndex_ is the cursor they share, and running past the last slot completes
// the route. Waiting work is retired by counters: tokenTransicion_ for queued dialogue
// continuations, tokenRutaPendiente_ for earlier watchdogs.
constexpr double kWatchdogStepSeconds = 0.5;

// Whole seconds between opening and completing, halves to the even second.
std::int32_t SecondsSince(double opened) {
  // A negative start marks that no objective was opened, so it counts as zero seconds.
  if (opened < 0) return 0;
  const double elapsed = std::max(0.0, engine::Time::realtimeSinceStartup() - opened);
  // Under the default rounding mode 12.5 gives 12 and 13.5 gives 14.
  return static_cast<std::int32_t>(std::nearbyint(elapsed));
}

// Where `building` first stands in the authored list; -1 when absent.
std::ptrdiff_t PositionIn(const RouteDefinition& route, const BuildingDefinitionRef& building) {
  const auto at = std::find(route.buildings.begin(), route.buildings.end(), building);
  return at == route.buildings.end() ? -1 : at - route.buildings.begin();
}

std::string WatchdogName(const RouteBuildingInstance& building) {
  return building.Definition ? building.Definition->displayName : building.gameObject().name();
}

}  // namespace

void RouteManager::RegisterGatedBuilding(const BuildingDefinitionRef& building) {
  if (building) gatedBuildings_.insert(building);
}

void RouteManager::OpenObjective(RouteBuildingInstance* building) {
  if (!building) return;
  building->MarkDialogueShown();
  // Set before the event, so a listener that completes the objective during it finds this opening
  // time and not an older one.
  tiempoAperturaObjetivo_ = engine::Time::realtimeSinceStartup();
  OnBuildingObjectiveReady.InvokeIsolated("[RouteManager] OnBuildingObjectiveReady", currentRoute_,
                                          building->Definition);
  // The gate is read after the event, so a building registered by a listener during it still waits
  // for its minigame.
  if (!IsGated(building->Definition)) CompleteCurrentBuildingObjective();
}

void RouteManager::CompleteCurrentBuildingObjective() {
  if (!currentRoute_ || isCompleted_) return;
  if (currentBuildingIndex_ < 0 || currentBuildingIndex_ >= static_cast<int>(spawnedBuildings_.size())) return;
  RouteBuildingInstance* building = LiveSlot(static_cast<std::size_t>(currentBuildingIndex_));
  // The caller names no building, so the current slot is taken. An empty slot or a visit already
  // recorded stops here, before anything is scored, stored or advanced.
  if (!building || building->IsVisited) return;
  const BuildingDefinitionRef& def = building->Definition;

  const std::int32_t seconds = SecondsSince(tiempoAperturaObjetivo_);
  // Cleared once read, so a later completion without an opening of its own counts zero seconds.
  tiempoAperturaObjetivo_ = -1;
  // Only a minigame scores a building: the session score of one played
  // earlier is not this building's.
  const std::int32_t score = IsGated(def) ? MinigameSessionScore::Current() : 0;
  KemuProgresoSync::GuardarPuntajeMinijuego(def, score, seconds);

  building->MarkVisited();
  // The key follows the mode the buildings were spawned in, not modoColocacion, which may have
  // changed since; otherwise the visit would be filed under the other placement.
  const bool anchored = lastSpawnedMode_ == BuildingPlacementMode::UbicacionRealAnclada;
  engine::Prefs::SetInt(VisitedKey(currentRoute_.get(), anchored, def.get()), 1);
  engine::Prefs::Save();
  OnBuildingVisited.InvokeIsolated("[RouteManager] OnBuildingVisited", currentRoute_, def,
                                   currentBuildingIndex_ + 1, currentRoute_->BuildingCount());
  Advance();
}

void RouteManager::Advance() {
  // With three slots, leaving index 2 makes it 3, which fails the range check below and completes
  // the route.
  ++currentBuildingIndex_;
  const int index = currentBuildingIndex_;
  if (index < static_cast<int>(spawnedBuildings_.size())) {
    RouteBuildingInstance* next = LiveSlot(static_cast<std::size_t>(index));
    if (RouteGuideManager* guide = routeGuide_.get(); next && guide) {
      // A start still waiting for the previous building's position would otherwise wake later, set
      // the target back and trace the old way.
      StopRouteStart();
      guide->SetTarget(&next->transform());
    }
    const std::int32_t token = ++tokenRutaPendiente_;
    // `next` is null for an empty slot; ShouldPlayTransition is true only for a live building with
    // a definition, which guards the dereference.
    const CharacterDialogueRef transition = ShouldPlayTransition(index) ? next->Definition->introTransitionDialogue
                                                                        : nullptr;
    // The watchdog may have traced the route while the guide's queue waited
    // (a blocked map); tracing it again would ask for a second route.
    PlayGuideDialogueThen(transition, [this] {
      if (!RouteTracedTo(currentBuildingIndex_)) RouteToCurrentBuilding();
    });
    // Without a dialogue the continuation has already run, and over an empty slot it has advanced
    // again. The local token and index make this older watchdog end at its first check.
    StartRoutine(Watchdog(token, index));
    return;
  }
  // Set, and the marker deleted, before the closing dialogue: closing the app while it plays does
  // not resume a finished route.
  isCompleted_ = true;
  SaveActiveGuide(false);
  if (RouteGuideManager* guide = FindRouteGuide()) guide->StopRoute();
  // The route is captured by value because the event may fire much later, once the dialogue ends.
  PlayGuideDialogueThen(currentRoute_ ? currentRoute_->closingDialogue : nullptr, [this, route = currentRoute_] {
    OnRouteCompleted.InvokeIsolated("[RouteManager] OnRouteCompleted", route);
  });
}

bool RouteManager::ShouldPlayTransition(int index) const {
  if (!reproducirTransicionesNubaro || index < 1 || index >= static_cast<int>(spawnedBuildings_.size())) return false;
  const RouteBuildingInstance* next = LiveSlot(static_cast<std::size_t>(index));
  const RouteBuildingInstance* previous = LiveSlot(static_cast<std::size_t>(index - 1));
  if (!next || !previous || !next->Definition || !previous->Definition) return false;
  if (!next->Definition->introTransitionDialogue) return false;
  const bool authoredIndexValid = activeRouteIndex >= 0 && activeRouteIndex < static_cast<int>(routes.size());
  const RouteDefinition* authored =
      authoredIndexValid && routes[static_cast<std::size_t>(activeRouteIndex)]
          ? routes[static_cast<std::size_t>(activeRouteIndex)].get()
          : currentRoute_.get();
  if (!authored || authored->buildings.empty()) return true;
  // In the anchored placement a building without a real location may lie
  // between the two: the transition would name a place not yet visited.
  const std::ptrdiff_t from = PositionIn(*authored, previous->Definition);
  const std::ptrdiff_t to = PositionIn(*authored, next->Definition);
  // With A, B, C authored and B left out, going from A to C gives 0 and 2, so the transition is
  // skipped. A building absent from the authored list gives -1 and does not block it.
  return from < 0 || to < 0 || to == from + 1;
}

void RouteManager::PlayGuideDialogueThen(const CharacterDialogueRef& dialogue, std::function<void()> continuation) {
  // Without a dialogue or player, or with the setting off, the continuation runs before this
  // method returns, so callers must have their state ready. The setting silences the closing
  // dialogue too.
  NubaroDialoguePlayer* player = dialogue && reproducirTransicionesNubaro ? NubaroDialoguePlayer::Ensure() : nullptr;
  if (!player) {
    continuation();
    return;
  }
  // A new spawn meanwhile (route change, reset) cancels the continuation.
  const std::int32_t token = tokenTransicion_;
  // The continuations capture a raw `this`; checking the Ref first keeps them from running on a
  // destroyed manager.
  player->Play(dialogue, [self = engine::Ref<RouteManager>(this), token, next = std::move(continuation)] {
    RouteManager* live = self.get();
    if (live && live->tokenTransicion_ == token) next();
  });
}

bool RouteManager::RouteTracedTo(int index) const {
  if (index < 0) return false;
  const RouteBuildingInstance* building = LiveSlot(static_cast<std::size_t>(index));
  const RouteGuideManager* guide = routeGuide_.get();
  return building && guide && guide->IsRouteActive() && guide->targetBuilding.get() == &building->gameObject();
}

void RouteManager::RouteToCurrentBuilding() {
  RouteGuideManager* guide = FindRouteGuide();
  if (!guide || !currentRoute_) return;
  if (currentBuildingIndex_ < 0 || currentBuildingIndex_ >= static_cast<int>(spawnedBuildings_.size())) return;
  RouteBuildingInstance* building = LiveSlot(static_cast<std::size_t>(currentBuildingIndex_));
  if (!building) {
    // Advance comes back here for the next slot, so a run of empty ones is crossed in nested
    // calls: with slots 1 and 2 empty, leaving 0 ends at 3.
    Advance();  // an empty slot is never visited
    return;
  }
  PlaceSharedHostAt(building);
  StopRouteStart();
  routeToBuildingRoutine_ = StartRoutine(RouteToBuildingRoutine(building));
}

engine::Routine RouteManager::RouteToBuildingRoutine(engine::Ref<RouteBuildingInstance> building) {
  // A building spawned this frame may not have its position yet; its route
  // is asked for anyway once the wait is over.
  const double started = engine::Time::unscaledTime();
  for (;;) {
    // Read again after each frame, since the building can be destroyed during the wait. One
    // without an anchor does not wait at all.
    const RouteBuildingInstance* b = building.get();
    const GeoAnchoredBuilding* anchor = b ? b->Anchor.get() : nullptr;
    if (!anchor || anchor->HasGeo() || engine::Time::unscaledTime() - started >= maxWaitForBuildingGeoSeconds) break;
    co_await engine::NextFrame{};
  }
  RouteBuildingInstance* b = building.get();
  RouteGuideManager* guide = routeGuide_.get();
  if (!b || !guide || !currentRoute_) co_return;
  const BuildingDefinition* def = b->Definition.get();
  // The guide's settings outlive this building, so the default is written back when there is no
  // override; otherwise the previous building's distance would carry over.
  guide->settings.arrivalDistance =
      def && def->arrivalDistanceOverride > 0 ? def->arrivalDistanceOverride : defaultArrivalDistance_;
  guide->SetTarget(&b->transform());
  guide->StartRoute();
  // Written at each start, which also renews the time that limits resuming.
  SaveActiveGuide(true);
  OnAdvancedToBuilding.InvokeIsolated("[RouteManager] OnAdvancedToBuilding", b->Definition, currentBuildingIndex_,
                                      currentRoute_->BuildingCount());
}

engine::Routine RouteManager::Watchdog(std::int32_t token, int index) {
  double freeSeconds = 0;
  for (;;) {
    co_await engine::WaitRealtime{kWatchdogStepSeconds};
    // Ends once a later advance, a completion or a change of index has made this wait obsolete.
    if (token != tokenRutaPendiente_ || !currentRoute_ || isCompleted_ || currentBuildingIndex_ != index) co_return;
    const RouteBuildingInstance* building = LiveSlot(static_cast<std::size_t>(index));
    if (!routeGuide_ || !building || RouteTracedTo(index)) co_return;
    const DialogueManager* dialogues = DialogueManager::Instance();
    if (MinijuegoAbierto::Ahora() || (dialogues && dialogues->IsDialogueActive())) {
      // Only uninterrupted free time counts: at half a second a check, the twelfth free check in a
      // row reaches 6 s, and a dialogue at the eleventh starts the count again.
      freeSeconds = 0;
      continue;
    }
    freeSeconds += kWatchdogStepSeconds;
    if (freeSeconds < SegundosDelVigilante) continue;
    engine::Log::Info("[RouteManager] La transicion de Nubaro no trazo la ruta hacia '" + WatchdogName(*building) +
                         "' en " + std::to_string(static_cast<int>(SegundosDelVigilante)) +
                         " s con la pantalla libre: se traza ahora.");
    RouteToCurrentBuilding();
    co_return;
  }
}

void RouteManager::StopRouteStart() { StopRoutine(routeToBuildingRoutine_); }

}  // namespace kemu
