#pragma once
// The route manager of the map scene: turns the authored routes into a
// playable tour. It resolves the active route for the placement mode, puts
// every building of it on the map (reusing a scene object of the building's
// id, else instantiating its model from the content catalogue or from its
// template) with its run-time component, geo anchor, tap collider and host
// character, restores the signed-in player's visits, starts, resumes (a guide
// active less than two hours before an app restart) and resets the route, and
// raises the route events the menu, the onboarding, the launchers and the
// accessibility runtime listen to.
//
// Visits: the player taps the current building on the map; the tap passes
// three gates (the route is started, it is this building's turn, the player
// is near), each answered by the building's host or a menu notice. Then the
// building's dialogue plays, its objective opens and completes (at once, or
// when its minigame reports), the score and time go to progress sync, the
// visit is stored, and the guide says the next building's transition before
// the route guide traces the way there; after the last building, the route's
// closing dialogue, then completion. A watchdog traces the route itself when
// a transition fails to.
//
// Progress lives in the preferences, per account ("u" + player id, "u0"
// when nobody is signed in), route and placement mode:
//   RM_Visited_<account>_<route id>[__anclada]_<building id> = 1
//   RM_GuiaActiva_<account> = "<route id>|<UTC ISO time, 7 digits, Z>"
//
// Main thread only: the per-frame tap check, routines for the route start,
// the watchdog and the resume, and callbacks from the dialogue manager and
// the guide's dialogue queue.
//
// The implementation is split by concern:
//   route_manager.cpp          lifecycle, read-outs, start, reset, resume
//   route_manager_keys.cpp     keys, the active-guide marker, legacy migration
//   route_manager_spawn.cpp    resolving for the mode, spawning, clearing
//   route_manager_hosts.cpp    static and shared hosts
//   route_manager_taps.cpp     tap detection, the gates
//   route_manager_nearness.cpp distances to a building's footprint and door
//   route_manager_advance.cpp  objectives, the advance, guide dialogues, watchdog

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/event.h"
#include "engine/base/math.h"
#include "engine/content/content_catalog.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/dialogue/character_dialogue_so.h"
#include "game/map/world_tap_tracker.h"
#include "game/routes/building_definition.h"
#include "game/routes/building_placement_mode.h"
#include "game/routes/route_building_instance.h"
#include "game/routes/route_definition.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
struct ObjectTemplate;
}  // namespace engine

namespace kemu {

class DialogueManager;
class RouteGuideManager;
class RouteHostCharacter;

class RouteManager : public engine::Component {
 public:
  static constexpr const char* VisitedPrefsPrefix = "RM_Visited_";
  static constexpr const char* GuiaActivaPrefsPrefix = "RM_GuiaActiva_";
  static constexpr int GuiaActivaVigenciaHoras = 2;
  static constexpr const char* StaticHostChildName = "Host_Estatico";
  static constexpr const char* SharedHostChildName = "Host_Compartido";
  static constexpr const char* RaizDeEdificios = "RouteBuildings";
  static constexpr const char* SufijoAnclado = "__anclada";
  // Where the game's content catalogue table lives in the resources.
  static constexpr const char* TablaDeContenido = "KeMuContent/catalogo";
  // Seconds of free screen after which the watchdog traces the route itself.
  static constexpr float SegundosDelVigilante = 6;

  // The live route manager, or null (a destroyed one counts as absent).
  static RouteManager* Instance();

  // --- editor-set ----------------------------------------------------------------
  std::vector<RouteDefinitionRef> routes;  // every route of the game
  int activeRouteIndex = 0;                // the route starting a route plays
  engine::Ref<engine::Transform> buildingsParent;  // none: a root "RouteBuildings" is made at creation
  float maxTapMovementPixels = 24;
  float maxTapDurationSeconds = 0.4f;
  float maxRaycastDistance = 5000;        // world units
  bool exigirCercania = true;             // the player must be near to interact
  float distanciaInteraccionMetros = 25;  // nearness by footprint edge
  float distanciaEntradaMetros = 30;      // nearness by entrance; 0 off
  float maxWaitForBuildingGeoSeconds = 15;
  bool playDialogueOnVisit = true;
  BuildingPlacementMode modoColocacion = BuildingPlacementMode::UbicacionRealAnclada;
  float escalaDistanciasPruebas = 0.125f;  // test placement: factor on the metre offsets
  bool reproducirTransicionesNubaro = true;
  // The content the buildings' addressable models come from. None: the
  // game's catalogue (TablaDeContenido), made on first use.
  std::shared_ptr<engine::ContentCatalog> contenido;

  // --- events (main thread) -------------------------------------------------------
  engine::Event<RouteDefinitionRef> OnRouteStarted;
  // route, building, ordinal (index + 1), total (BuildingCount)
  engine::Event<RouteDefinitionRef, BuildingDefinitionRef, int, int> OnBuildingVisited;
  // building, index (from 0), total
  engine::Event<BuildingDefinitionRef, int, int> OnAdvancedToBuilding;
  engine::Event<RouteDefinitionRef> OnRouteCompleted;
  engine::Event<RouteDefinitionRef, BuildingDefinitionRef> OnBuildingObjectiveReady;

  // --- read-outs --------------------------------------------------------------------
  bool ModoAnclado() const { return modoColocacion == BuildingPlacementMode::UbicacionRealAnclada; }
  bool HasActiveRoute() const { return currentRoute_ && routeStartedEventFired_; }
  bool IsRouteCompleted() const { return isCompleted_; }
  const RouteDefinitionRef& CurrentRoute() const { return currentRoute_; }
  int CurrentBuildingIndex() const { return currentBuildingIndex_; }
  RouteBuildingInstance* CurrentBuildingInstance() const;
  BuildingDefinitionRef CurrentBuildingDefinition() const;
  int TotalBuildingsInCurrentRoute() const { return currentRoute_ ? currentRoute_->BuildingCount() : 0; }
  // The current route, else the active authored route resolved for the mode, else none.
  RouteDefinitionRef RutaActivaParaMostrar();
  // One slot per building of the current route, in order; an empty slot for
  // a building that got no object.
  const std::vector<engine::Ref<RouteBuildingInstance>>& spawnedBuildings() const { return spawnedBuildings_; }
  const engine::Ref<engine::GameObject>& sharedHost() const { return sharedHost_; }
  RouteGuideManager* routeGuide() const { return routeGuide_.get(); }
  bool routeStartedEventFired() const { return routeStartedEventFired_; }
  RouteBuildingInstance* pendingVisitInstance() const { return pendingVisitInstance_.get(); }
  double tiempoAperturaObjetivo() const { return tiempoAperturaObjetivo_; }
  bool IsGated(const BuildingDefinitionRef& building) const { return gatedBuildings_.contains(building); }

  // --- operations -----------------------------------------------------------------
  void StartActiveRoute();
  void ResetActiveRoute();
  // The player stopped the guide: the guide is not resumed after a restart.
  void NotificarGuiaDetenidaPorJugador();

  // Visits.
  void NotifyBuildingTapped(RouteBuildingInstance* building);
  void HandleGatedTap(engine::GameObject* tapped);
  void RegisterGatedBuilding(const BuildingDefinitionRef& building);
  void CompleteCurrentBuildingObjective();
  // Metres; -1 when undetermined.
  float DistanciaAlEdificioMetros(const RouteBuildingInstance* building);
  float DistanciaALaEntradaMetros(const RouteBuildingInstance* building);
  bool EstaCercaParaInteractuar(const RouteBuildingInstance* building);
  // The edge distance within which the player is near `building`: its own
  // distanciaInteraccionMetros when above 0, else the manager's.
  float LimiteInteraccionMetros(const RouteBuildingInstance* building) const;

  // --- keys (route_manager_keys.cpp) ----------------------------------------------
  // "u" + the signed-in player's id; "u0" for an id of 0 or below.
  static std::string SufijoCuenta();
  // The route's ResolvedId, + "__anclada" when anchored; "ruta" without a route.
  static std::string RouteIdFor(const RouteDefinition* route, bool anchored);
  // "RM_Visited_" + account + "_" + route id + "_" + building id ("edificio" without one).
  static std::string VisitedKey(const RouteDefinition* route, bool anchored, const BuildingDefinition* building);
  // "RM_GuiaActiva_" + account: the signed-in player's saved active guide.
  static std::string ClaveGuiaActiva();
  // Deletes the signed-in player's saved active guide and saves; a failure
  // is ignored (logout goes on).
  static void BorrarGuiaGuardada();
  // Whether `value` (the saved marker) asks to resume `routeId` at `now`: the
  // same route, a strict ISO time at most GuiaActivaVigenciaHoras before now
  // and not after it.
  static bool MarcadorVigente(std::string_view value, std::string_view routeId,
                              std::chrono::system_clock::time_point now);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // --- route_manager.cpp ------------------------------------------------------------
  RouteGuideManager* FindRouteGuide();
  engine::Routine ResumeRoutine();
  bool ActiveIndexValid() const;

  // --- route_manager_keys.cpp -----------------------------------------------------
  void MigrateLegacyKeys();
  // Writes (active) or deletes the marker, then saves; failures are warnings.
  void SaveActiveGuide(bool active);
  bool HasRecentActiveGuide() const;
  void DeleteVisitedKeys(const RouteDefinition& route);

  // --- route_manager_spawn.cpp ----------------------------------------------------
  RouteDefinitionRef ResolveRouteForMode(const RouteDefinitionRef& authored);
  void ApplySceneVisibility(const RouteDefinition& authored);
  void EnsureActiveRouteSpawned();
  bool SpawnedSetStillValid() const;
  void SpawnRouteBuildings();
  engine::GameObject* AcquireOrSpawn(const BuildingDefinitionRef& definition, int index, bool& reused,
                                     bool& addressable);
  void ApplyPlacementMode(engine::GameObject& object, const BuildingDefinition& definition);
  static void EnsureTapCollider(engine::GameObject& object);
  void ClearSpawnedBuildings();
  int FirstUnvisitedSlot() const;
  engine::ContentCatalog& Contenido();
  // The building of slot `i` while its object lives (not even marked for
  // destruction), else nullptr.
  RouteBuildingInstance* LiveSlot(std::size_t i) const;
  // Which slots got a building object: an empty Ref cannot tell a slot left
  // empty from one whose building was destroyed since.
  std::vector<bool> slotsFilled_;

  // --- route_manager_hosts.cpp ----------------------------------------------------
  void SpawnStaticHosts();
  void PlaceSharedHostsForRouteState();
  void PlaceSharedHostAt(RouteBuildingInstance* building);
  void ConfigureHost(engine::GameObject& host, const BuildingDefinition& definition, engine::GameObject& building);
  int UsesOfHostTemplate(const std::shared_ptr<const engine::ObjectTemplate>& hostTemplate) const;
  // The shared host while its object lives (not even marked for destruction), else nullptr.
  engine::GameObject* LiveSharedHost() const;

  // --- route_manager_taps.cpp -----------------------------------------------------
  // Installs the gated-tap handler of the tap-to-talk characters.
  void OnEnable() override;
  void DetectTap();
  void OnTapAt(engine::Vector2 release);
  enum class Gate { Start, StartGatedTap, Turn, Far };
  // `building` may be none (a gated tap on an object of no route building).
  void SpeakGate(RouteBuildingInstance* building, Gate gate, const std::vector<std::string>& args);
  void SubscribeDialogueEnded();
  void UnsubscribeDialogueEnded();
  void OnAnyDialogueEnded();
  engine::Ref<DialogueManager> dialogueEndedSource_;  // the manager dialogueEndedSubscription_ belongs to

  // --- route_manager_nearness.cpp -------------------------------------------------
  engine::Transform* PlayerTransform();

  // --- route_manager_advance.cpp --------------------------------------------------
  void OpenObjective(RouteBuildingInstance* building);
  void Advance();
  bool ShouldPlayTransition(int index) const;
  // The guide follows a route to the building in slot `index`.
  bool RouteTracedTo(int index) const;
  void PlayGuideDialogueThen(const CharacterDialogueRef& dialogue, std::function<void()> continuation);
  void RouteToCurrentBuilding();
  engine::Routine RouteToBuildingRoutine(engine::Ref<RouteBuildingInstance> building);
  engine::Routine Watchdog(std::int32_t token, int index);
  void StopRouteStart();

  // --- state -----------------------------------------------------------------------
  BuildingPlacementMode lastSpawnedMode_ = BuildingPlacementMode::PruebasCercaDelJugador;
  std::shared_ptr<RouteDefinition> routeForModeCache_;  // derived run-time route for the anchored placement
  RouteDefinitionRef routeForModeSource_;  // the authored route it was made from
  std::vector<engine::Ref<engine::GameObject>> hiddenSceneBuildings_;
  engine::Ref<RouteGuideManager> routeGuide_;
  engine::Ref<engine::Camera> cam_;
  float defaultArrivalDistance_ = 5;
  RouteDefinitionRef currentRoute_;
  int lastSpawnedRouteIndex_ = -1;
  std::vector<engine::Ref<RouteBuildingInstance>> spawnedBuildings_;
  // Content handles of slots spawned from the catalogue, by slot.
  std::vector<engine::ContentHandle> contentHandles_;
  int currentBuildingIndex_ = -1;
  double tiempoAperturaObjetivo_ = -1;  // real time since start-up the objective opened; -1 none
  bool isCompleted_ = false;
  bool routeStartedEventFired_ = false;
  engine::Ref<RouteBuildingInstance> pendingVisitInstance_;
  std::set<BuildingDefinitionRef> gatedBuildings_;
  engine::Ref<engine::GameObject> sharedHost_;
  std::shared_ptr<const engine::ObjectTemplate> sharedHostPrefabSource_;
  engine::RoutineHandle routeToBuildingRoutine_;
  std::int32_t tokenTransicion_ = 0;
  std::int32_t tokenRutaPendiente_ = 0;
  engine::Ref<engine::Transform> jugadorCercania_;
  WorldTapTracker taps_;
  std::uint64_t arrivalSubscription_ = 0;
  std::uint64_t dialogueEndedSubscription_ = 0;
  bool subscribedToDialogueEnded_ = false;
  bool duplicate_ = false;
};

}  // namespace kemu
