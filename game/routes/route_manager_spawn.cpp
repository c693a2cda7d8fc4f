// Spawning the active route's buildings for the placement mode, and clearing them.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/log.h"
#include "engine/content/content_table.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/store/asset_reader.h"
#include "engine/templates/template_instantiator.h"
#include "game/dialogue/interactive_dialogue.h"
#include "game/dialogue/tap_to_open_dialogue.h"
#include "game/map/geo_anchored_building.h"
#include "game/routes/route_host_character.h"
#include "game/routes/route_manager.h"

namespace kemu {
namespace {

// Keeps the spawned buildings in step with the active route and the placement mode. A call to
// ensure the route does nothing while the current set is valid; otherwise it clears the old set,
// derives the route for the mode, hides scene buildings that have no place in it, fills one slot
// per definition and picks the first unvisited one. Slots, content handles and filled flags are
// parallel lists under one index. A building comes from the scene, the content catalog or a
// prefab, in that order, and its source decides how it is removed later.
constexpr const char* kPendingDestroyName = "__PendingDestroy__";
// Floor for a divisor, so an axis scaled to zero cannot cause a division by zero when a collider
// is sized.
constexpr float kMinScale = 0.0001f;
constexpr float kBareColliderSize = 3;

template <typename T>
T& GetOrAdd(engine::GameObject& object) {
  if (T* found = object.GetComponent<T>()) return *found;
  return *object.AddComponent<T>();
}

// Accepts null, so the result of a component lookup can be passed straight in.
void Disable(engine::Component* component) {
  if (component) component->SetEnabled(false);
}

// A scene building keeps its own anchor settings; a spawned one takes the definition's.
void AnchorSpawned(engine::GameObject& object, const BuildingDefinition& d) {
  auto& anchor = GetOrAdd<GeoAnchoredBuilding>(object);
  anchor.offsetMetersNorth = d.offsetMetersNorth;
  anchor.offsetMetersEast = d.offsetMetersEast;
  anchor.heightOffset = d.heightOffset;
  anchor.baseScaleMultiplier = d.modelScaleMultiplier;
}

}  // namespace

RouteBuildingInstance* RouteManager::LiveSlot(std::size_t i) const {
  // Null stands for an index out of range, a slot that was never filled and a building already
  // destroyed; callers need just this one test.
  RouteBuildingInstance* building = i < spawnedBuildings_.size() ? spawnedBuildings_[i].get() : nullptr;
  return building && !building->gameObject().isDestroyed() ? building : nullptr;
}

RouteDefinitionRef RouteManager::ResolveRouteForMode(const RouteDefinitionRef& authored) {
  if (!authored || !ModoAnclado()) return authored;
  // A new object is made only when the authored route changes. Otherwise the same one is refilled,
  // and since currentRoute_ may share it, a later call also changes what currentRoute_ shows.
  if (!routeForModeCache_ || routeForModeSource_ != authored) {
    routeForModeCache_ = std::make_shared<RouteDefinition>();
    routeForModeSource_ = authored;
  }
  RouteDefinition& derived = *routeForModeCache_;
  derived.assetName = authored->assetName + "_Anclada";
  derived.assetPath = authored->assetPath;
  // The authored id is carried over because the asset name differs here; RouteIdFor adds the
  // suffix for the anchored placement to the saved keys itself.
  derived.routeId = authored->ResolvedId();
  derived.routeName = authored->routeName;
  derived.description = authored->description;
  derived.closingDialogue = authored->closingDialogue;
  // Emptied first because the cached object may still hold the previous list. Slots follow the
  // filtered order: of A, B and C with no real location for B, C becomes slot 1 and B gets no
  // turn.
  derived.buildings.clear();
  for (const BuildingDefinitionRef& building : authored->buildings)
    if (building && building->TieneUbicacionReal()) derived.buildings.push_back(building);
  if (derived.buildings.empty()) {
    engine::Log::Warning("[RouteManager] Modo anclado: ningun edificio de '" + authored->routeName +
                         "' tiene 'anclajeRealListo' con lat/lon. No se renderiza ninguno.");
  }
  return routeForModeCache_;
}

void RouteManager::ApplySceneVisibility(const RouteDefinition& authored) {
  // What an earlier call hid is shown again before anything else, so leaving the anchored mode or
  // changing route does not keep old buildings hidden.
  for (const auto& hidden : hiddenSceneBuildings_)
    if (hidden) hidden->SetActive(true);
  hiddenSceneBuildings_.clear();
  if (!ModoAnclado()) return;
  for (const BuildingDefinitionRef& building : authored.buildings) {
    if (!building || building->TieneUbicacionReal()) continue;
    if (engine::GameObject* object = gameObject().engine().Find(building->ResolvedId())) {
      object->SetActive(false);
      hiddenSceneBuildings_.emplace_back(object);
    }
  }
}

bool RouteManager::SpawnedSetStillValid() const {
  // Route, mode and building count must all match the last spawn. After that, only a slot that was
  // filled and has since lost its building makes the set invalid; one that never got a building is
  // accepted, or a single bad definition would force a respawn on each call.
  if (!currentRoute_ || lastSpawnedRouteIndex_ != activeRouteIndex || lastSpawnedMode_ != modoColocacion) return false;
  if (spawnedBuildings_.size() != currentRoute_->buildings.size()) return false;
  for (std::size_t i = 0; i < spawnedBuildings_.size(); ++i)
    if (slotsFilled_[i] && !LiveSlot(i)) return false;
  return true;
}

void RouteManager::EnsureActiveRouteSpawned() {
  // The index check also guards the unchecked access to routes below.
  if (!ActiveIndexValid() || SpawnedSetStillValid()) return;
  ClearSpawnedBuildings();
  const RouteDefinitionRef& authored = routes[static_cast<std::size_t>(activeRouteIndex)];
  // Set before spawning, which reads currentRoute_ for its definitions and names.
  currentRoute_ = ResolveRouteForMode(authored);
  lastSpawnedRouteIndex_ = activeRouteIndex;
  lastSpawnedMode_ = modoColocacion;
  // Stands in for a null route, so that buildings hidden earlier are still shown again.
  static const RouteDefinition kNoRoute;
  ApplySceneVisibility(authored ? *authored : kNoRoute);
  isCompleted_ = false;
  // Until this flag is set again, a tap on a building is answered by the start gate.
  routeStartedEventFired_ = false;
  if (!currentRoute_ || currentRoute_->buildings.empty()) {
    engine::Log::Warning("[RouteManager] La ruta activa no tiene edificios asignados.");
    // With no current route the set counts as invalid, so the next call tries again instead of
    // keeping an empty result.
    currentRoute_ = nullptr;
    return;
  }
  SpawnRouteBuildings();
  currentBuildingIndex_ = FirstUnvisitedSlot();
  // A negative index means no live building is left unvisited, as when the saved marks cover the
  // whole route; taps are ignored once it is completed.
  if (currentBuildingIndex_ < 0) {
    isCompleted_ = true;
  } else {
    PlaceSharedHostAt(CurrentBuildingInstance());
  }
}

void RouteManager::SpawnRouteBuildings() {
  const RouteDefinition& route = *currentRoute_;
  const bool anchored = ModoAnclado();
  for (int i = 0; i < route.BuildingCount(); ++i) {
    const BuildingDefinitionRef& definition = route.buildings[static_cast<std::size_t>(i)];
    // Added before the building is acquired, since AcquireOrSpawn writes its handle at this index.
    // It stays empty for scene and prefab buildings.
    contentHandles_.emplace_back();
    RouteBuildingInstance* slot = nullptr;
    if (!definition) {
      engine::Log::Warning("[RouteManager] Edificio #" + std::to_string(i) + " de la ruta '" + route.routeName +
                           "' esta vacio (sin BuildingDefinition). Se omite.");
    } else {
      bool reused = false;
      bool addressable = false;
      if (engine::GameObject* object = AcquireOrSpawn(definition, i, reused, addressable)) {
        slot = &GetOrAdd<RouteBuildingInstance>(*object);
        slot->Init(definition, this, object->GetComponent<GeoAnchoredBuilding>());
        slot->SetReusedFromScene(reused);
        slot->SetSpawnedFromAddressable(addressable);
        // Restores progress from the preferences; only a stored 1 counts as visited. The key
        // includes account and placement, so each combination has its own progress.
        slot->SetVisitedSilently(engine::Prefs::GetInt(VisitedKey(&route, anchored, definition.get())) == 1);
      }
    }
    // Added even when null, so that slot i keeps matching definition i after a skipped building.
    spawnedBuildings_.emplace_back(slot);
    slotsFilled_.push_back(slot != nullptr);
  }
  SpawnStaticHosts();
  PlaceSharedHostsForRouteState();
}

engine::GameObject* RouteManager::AcquireOrSpawn(const BuildingDefinitionRef& definition, int index, bool& reused,
                                                 bool& addressable) {
  const BuildingDefinition& d = *definition;
  const std::string& id = d.ResolvedId();
  engine::Engine& engine = gameObject().engine();
  reused = false;
  addressable = false;
  // An object already named with the building's id wins over spawning, so nothing is loaded for
  // it.
  engine::GameObject* object = engine.Find(id);
  if (object) {
    reused = true;
    // The route manager alone answers taps on a route building.
    Disable(object->GetComponent<TapToOpenDialogue>());
    Disable(object->GetComponent<InteractiveDialogue>());
    GetOrAdd<GeoAnchoredBuilding>(*object);
  } else {
    if (!d.modelPrefabAddressable.empty()) {
      const engine::ContentInstance made = Contenido().Instantiate(d.modelPrefabAddressable, buildingsParent.get());
      if (made.ok()) {
        object = made.root;
        addressable = true;
        // Kept because a catalog building is later removed by releasing this handle, not by
        // destroying its object.
        contentHandles_[static_cast<std::size_t>(index)] = made.handle;
      } else {
        engine::Log::Warning("[RouteManager] Edificio '" + id +
                             "': fallo la carga via el catalogo de contenido; se usa modelPrefab como respaldo. " +
                             made.error);
      }
    }
    // Reached with no object when there is no catalog address or its load failed; both fall back
    // to the prefab.
    if (!object) {
      if (!d.modelPrefab) {
        engine::Log::Warning("[RouteManager] Edificio #" + std::to_string(index) + " ('" + id + "') de la ruta '" +
                             (currentRoute_ ? currentRoute_->routeName : std::string()) +
                             "' no existe en la escena y tampoco tiene modelPrefab asignado. Se omite.");
        return nullptr;
      }
      object = engine::Instantiate(engine, *d.modelPrefab, buildingsParent.get());
    }
    // The id as name is what later lookups search for, which is why clearing must rename the
    // object.
    object->SetName(id);
    AnchorSpawned(*object, d);
  }
  // Done for reused and spawned buildings alike, after a spawned one has its offsets.
  ApplyPlacementMode(*object, d);
  EnsureTapCollider(*object);
  return object;
}

void RouteManager::ApplyPlacementMode(engine::GameObject& object, const BuildingDefinition& d) {
  auto& anchor = GetOrAdd<GeoAnchoredBuilding>(object);
  if (ModoAnclado() && d.TieneUbicacionReal()) {
    anchor.ConfigurarUbicacionFija(d.latitudReal, d.longitudReal, d.rumboFachadaGrados, d.giroFachadaModeloGrados,
                                   d.anchoRealMetros, d.fondoRealMetros, d.ajusteEscalaReal, d.exageracionAltura,
                                   d.heightOffset, d.tamanoModeloLocalFijo);
  } else {
    // A reused scene building may still carry the fixed location of an earlier anchored spawn, so
    // it is switched off explicitly.
    anchor.DesactivarUbicacionFija();
  }
}

void RouteManager::EnsureTapCollider(engine::GameObject& object) {
  // A collider of the building itself takes the taps; a host's does not
  // count, since a host may stand elsewhere than the building.
  for (const engine::Collider* collider : object.GetComponentsInChildren<engine::Collider>(true))
    if (!RouteHostCharacter::FindOnOrAbove(collider->gameObject())) return;
  // Reached only when no collider outside a host was found. The box added here is found on the
  // next call, so repeated calls do not stack boxes.
  auto* box = object.AddComponent<engine::BoxCollider>();
  const std::vector<engine::Renderer*> renderers = object.GetComponentsInChildren<engine::Renderer>(false);
  if (renderers.empty()) {
    box->center = {};
    box->size = {kBareColliderSize, kBareColliderSize, kBareColliderSize};
    return;
  }
  // Starts from a real renderer's bounds; starting from an empty box would stretch the result to
  // the world origin.
  engine::Bounds world = renderers.front()->bounds();
  for (const engine::Renderer* renderer : renderers) world.Encapsulate(renderer->bounds());
  const engine::Transform& t = object.transform();
  const engine::Vector3 scale = t.lossyScale();
  const engine::Vector3 size = world.size();
  // The bounds are in world space but a box collider is set in local space: a world width of 20
  // under scale 2 gives a local size of 10.
  box->center = t.InverseTransformPoint(world.center);
  box->size = {size.x / std::max(std::fabs(scale.x), kMinScale), size.y / std::max(std::fabs(scale.y), kMinScale),
               size.z / std::max(std::fabs(scale.z), kMinScale)};
}

void RouteManager::ClearSpawnedBuildings() {
  ++tokenTransicion_;
  engine::Engine& engine = gameObject().engine();
  for (std::size_t i = 0; i < spawnedBuildings_.size(); ++i) {
    RouteBuildingInstance* building = LiveSlot(i);
    if (building && building->WasReusedFromScene) {
      // Destroys just the route component, not its object. No handle is skipped by moving on, as
      // reused buildings never get one.
      engine.Destroy(building);  // the scene's object stays
      continue;
    }
    // Renamed at once: a respawn in this frame must not take it for a scene building.
    if (building) building->gameObject().SetName(kPendingDestroyName);
    // A handle is released even when its object was destroyed by other means.
    if (i < contentHandles_.size() && contentHandles_[i]) {
      Contenido().Release(contentHandles_[i]);
    } else if (building) {
      engine.Destroy(&building->gameObject());
    }
  }
  // The three lists are emptied together, as their shared index would otherwise no longer match.
  spawnedBuildings_.clear();
  contentHandles_.clear();
  slotsFilled_.clear();
  currentBuildingIndex_ = -1;
}

int RouteManager::FirstUnvisitedSlot() const {
  // Empty and destroyed slots are passed over: with slot 0 visited, slot 1 empty and slot 2
  // unvisited, the result is 2.
  for (std::size_t i = 0; i < spawnedBuildings_.size(); ++i)
    if (const RouteBuildingInstance* building = LiveSlot(i); building && !building->IsVisited)
      return static_cast<int>(i);
  return -1;
}

engine::ContentCatalog& RouteManager::Contenido() {
  // Built on first use and then kept. If the table cannot be read, the catalog gets an empty one,
  // and the read is not repeated while this catalog is held.
  if (!contenido) {
    engine::Engine& engine = gameObject().engine();
    auto table = engine::LoadAsset<engine::ContentTable>(engine.resources(), TablaDeContenido);
    if (!table.ok()) {
      engine::Log::Warning("[RouteManager] No se pudo leer la tabla de contenido '" + std::string(TablaDeContenido) +
                           "': " + table.error);
    }
    contenido = std::make_shared<engine::ContentCatalog>(engine, engine.resources(),
                                                         table.ok() ? table.asset : std::make_shared<engine::ContentTable>());
  }
  return *contenido;
}

}  // namespace kemu
