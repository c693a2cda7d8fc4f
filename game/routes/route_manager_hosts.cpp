// The route's host characters: a building's own (static) host, and the one
// shared host of a template used by several buildings.

#include <algorithm>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "engine/templates/template_instantiator.h"
#include "game/dialogue/host_character_rig.h"
#include "game/routes/building_body_box.h"
#include "game/routes/route_host_character.h"
#include "game/routes/route_manager.h"

namespace kemu {
namespace {

// Gives the route's buildings their host characters. A template used by one building yields a host
// of its own, kept as that building's child; one used by two or more is served by a single
// character that moves between them. UsesOfHostTemplate decides which case applies, and both end
// in ConfigureHost. sharedHost_ and sharedHostPrefabSource_ must change together, since the pair
// tells whether the existing character can be moved or has to be replaced.
const std::shared_ptr<const engine::ObjectTemplate>* HostTemplateOf(const RouteBuildingInstance* building) {
  if (!building || !building->Definition || !building->Definition->hostCharacterPrefab) return nullptr;
  return &building->Definition->hostCharacterPrefab;
}

}  // namespace

int RouteManager::UsesOfHostTemplate(const std::shared_ptr<const engine::ObjectTemplate>& hostTemplate) const {
  if (!currentRoute_ || !hostTemplate) return 0;
  // Counts the route's definitions, not the live slots, so a template stays shared even when one
  // of its buildings got no object.
  return static_cast<int>(std::count_if(currentRoute_->buildings.begin(), currentRoute_->buildings.end(),
                                        [&](const BuildingDefinitionRef& b) {
                                          return b && b->hostCharacterPrefab == hostTemplate;
                                        }));
}

engine::GameObject* RouteManager::LiveSharedHost() const {
  engine::GameObject* host = sharedHost_.get();
  return host && !host->isDestroyed() ? host : nullptr;
}

void RouteManager::SpawnStaticHosts() {
  for (std::size_t i = 0; i < spawnedBuildings_.size(); ++i) {
    RouteBuildingInstance* building = LiveSlot(i);
    const auto* hostTemplate = HostTemplateOf(building);
    if (!hostTemplate || UsesOfHostTemplate(*hostTemplate) != 1) continue;
    engine::GameObject& object = building->gameObject();
    // A building that already has this child keeps it, so running this again adds no second host.
    engine::Transform* own = object.transform().Find(StaticHostChildName);
    engine::GameObject* host = own ? &own->gameObject()
                                   : engine::Instantiate(object.engine(), **hostTemplate, &object.transform());
    host->SetName(StaticHostChildName);
    ConfigureHost(*host, *building->Definition, object);
    host->SetActive(true);
  }
}

void RouteManager::PlaceSharedHostsForRouteState() {
  std::vector<const engine::ObjectTemplate*> placed;
  for (std::size_t i = 0; i < spawnedBuildings_.size(); ++i) {
    const auto* hostTemplate = HostTemplateOf(LiveSlot(i));
    if (!hostTemplate || UsesOfHostTemplate(*hostTemplate) < 2) continue;
    // Each shared template is handled once, at its first live slot; that is why the inner search
    // can begin at `i`.
    if (std::find(placed.begin(), placed.end(), hostTemplate->get()) != placed.end()) continue;
    placed.push_back(hostTemplate->get());
    RouteBuildingInstance* firstUnvisited = nullptr;
    RouteBuildingInstance* last = nullptr;
    for (std::size_t j = i; j < spawnedBuildings_.size(); ++j) {
      RouteBuildingInstance* building = LiveSlot(j);
      const auto* other = HostTemplateOf(building);
      if (!other || *other != *hostTemplate) continue;
      last = building;
      if (!firstUnvisited && !building->IsVisited) firstUnvisited = building;
    }
    // With the template in slots 0, 2 and 4 and only 0 visited, the host goes to slot 2; with all
    // three visited it stays at 4.
    PlaceSharedHostAt(firstUnvisited ? firstUnvisited : last);
  }
}

void RouteManager::PlaceSharedHostAt(RouteBuildingInstance* building) {
  const auto* hostTemplate = HostTemplateOf(building);
  if (!hostTemplate || UsesOfHostTemplate(*hostTemplate) < 2) return;
  engine::GameObject& object = building->gameObject();
  engine::GameObject* host = LiveSharedHost();
  // There is one shared host at a time: asking for another template destroys the current one and
  // builds the new one in its place.
  if (!host || sharedHostPrefabSource_ != *hostTemplate) {
    if (host) {
      // Out of every lookup now; gone at the end of the frame.
      host->SetActive(false);
      object.engine().Destroy(host);
    }
    host = engine::Instantiate(object.engine(), **hostTemplate, &object.transform());
    host->SetName(SharedHostChildName);
    sharedHost_ = host;
    sharedHostPrefabSource_ = *hostTemplate;
  } else {
    host->transform().SetParent(&object.transform(), false);
  }
  // A moved host still carries the previous building's values, so it is configured again on each
  // placement.
  ConfigureHost(*host, *building->Definition, object);
  host->SetActive(true);
}

void RouteManager::ConfigureHost(engine::GameObject& host, const BuildingDefinition& d,
                                 engine::GameObject& building) {
  auto* character = host.GetComponent<RouteHostCharacter>();
  // Added only when missing, so a host placed repeatedly keeps a single component.
  if (!character) character = host.AddComponent<RouteHostCharacter>();
  const bool anchored = ModoAnclado();
  character->building = &building;
  character->sidewaysOffsetLocal = d.hostOffsetLocal.x;
  character->hostScale = d.HostScaleFor(anchored);
  character->extraClearance = d.hostExtraClearance;
  engine::Transform* door = FindEntrada(building.transform());
  // Written even when there is no door, which clears the one of the building the host came from.
  character->entrada = door ? &door->gameObject() : nullptr;
  character->usarPosicionManual = anchored && d.anfitrionPosicionManualAnclado;
  character->posicionManualLocal = d.anfitrionPosicionLocalAnclado;
  character->rotacionManualLocal = d.anfitrionRotacionLocalAnclado;
  // The fixed scale needs both the anchored mode and a positive value: 0.4 gives 0.4 when
  // anchored, but -1 in the test placement, and 0 gives -1 in either.
  character->escalaLocalFija = anchored && d.anfitrionEscalaLocalAnclado > 0 ? d.anfitrionEscalaLocalAnclado : -1;
  HostCharacterRig::Attach(host, d.dialogue);
}

}  // namespace kemu
