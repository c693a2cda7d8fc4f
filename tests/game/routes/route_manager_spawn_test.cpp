// The route manager's spawn: which object each building of the active route
// gets, for each placement mode, with its anchor, tap collider and hosts, and
// what clearing leaves behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/game_object.h"
#include "engine/store/preference_store.h"
#include "engine/templates/template_instantiator.h"
#include "game/dialogue/interactive_dialogue.h"
#include "game/dialogue/tap_to_open_dialogue.h"
#include "game/map/geo_anchored_building.h"
#include "game/routes/route_host_character.h"
#include "game/routes/route_manager.h"
#include "tests/support/geometry_expect.h"
#include "tests/support/route_manager_world.h"

namespace kemu {
namespace {

using engine::LogLevel;
using Mode = BuildingPlacementMode;

// The manager over `routes` in `mode` (test distances as authored), started.
RouteManager& AddRoutes(test::RouteManagerWorld& w, std::vector<RouteDefinitionRef> routes, Mode mode) {
  // The fields are filled inside the callback because the manager reads them when it starts; a
  // mode set after the first frame would only count at the next StartActiveRoute.
  RouteManager& m = w.AddRouteManager([&](RouteManager& r) {
    r.routes = std::move(routes);
    r.modoColocacion = mode;
    r.escalaDistanciasPruebas = 1;
  });
  // The first frame starts the manager and spawns the active route, so callers can read
  // spawnedBuildings() as soon as this returns.
  w.Step();
  return m;
}

class RouteManagerSpawnTest : public ::testing::Test {
 protected:
  RouteManager& Add(std::vector<RouteDefinitionRef> routes, Mode mode) { return AddRoutes(w, std::move(routes), mode); }
  // A scene object made from the building template, named `name`.
  engine::GameObject* SceneBuilding(const std::string& name) {
    // The name is the link to the route: the manager takes over a scene object whose name is the
    // building's id. Call this before Add, or the first frame spawns a new object instead.
    engine::GameObject* o = engine::Instantiate(w.world.engine(), *w.model);
    o->SetName(name);
    return o;
  }
  // Counts the colliders on the object itself. One on a child, such as a host's, is not included.
  static int Colliders(const engine::GameObject& o) {
    return static_cast<int>(o.GetComponents<engine::BoxCollider>().size());
  }

  test::RouteManagerWorld w;
};

// The first route has one building for each outcome: a template, a null entry, no model at all, a
// model from the content catalogue, and a catalogue load that fails.
TEST_F(RouteManagerSpawnTest, EachBuildingGetsItsObjectOrAnEmptySlot) {
  auto plain = w.BuildingNear("B0", 40, 0);
  plain->modelScaleMultiplier = 2;
  plain->heightOffset = 3;
  auto bare = w.BuildingNear("B2", 60, 0);
  bare->modelPrefab = nullptr;
  auto addressable = w.BuildingNear("B3", 80, 0);
  addressable->modelPrefab = nullptr;
  addressable->modelPrefabAddressable = test::RouteManagerWorld::kModelAddress;
  // Unlike B3, this one keeps the modelPrefab that BuildingNear gave it, so the failed load has
  // something to fall back on.
  auto broken = w.BuildingNear("B4", 100, 0);
  broken->modelPrefabAddressable = test::RouteManagerWorld::kBrokenAddress;
  RouteManager& m = Add({w.Route("ciudad", {plain, nullptr, bare, addressable, broken}),
                         w.Route("puerto", {w.BuildingNear("P1", -40, 0)})},
                        Mode::PruebasCercaDelJugador);

  const auto& slots = m.spawnedBuildings();
  // A building that cannot be placed keeps its slot, left empty. Slot i therefore matches entry i
  // of the route: five entries, five slots, with 1 and 2 empty.
  ASSERT_EQ(slots.size(), 5u);
  EXPECT_FALSE(slots[1]);
  EXPECT_FALSE(slots[2]);
  EXPECT_EQ(w.log.count(LogLevel::Warning, "[RouteManager] Edificio #1 de la ruta 'ciudad' esta vacio "
                                           "(sin BuildingDefinition). Se omite."),
            1);
  EXPECT_EQ(w.log.count(LogLevel::Warning, "[RouteManager] Edificio #2 ('B2') de la ruta 'ciudad' no existe en la "
                                           "escena y tampoco tiene modelPrefab asignado. Se omite."),
            1);
  const auto failed = w.log.count(LogLevel::Warning, "[RouteManager] Edificio 'B4': fallo la carga via el catalogo "
                                                     "de contenido; se usa modelPrefab como respaldo.");
  EXPECT_EQ(failed, 1);
  // Only B3's object is held by the catalogue. B4's failed load leaves nothing live there, since
  // its object comes from the template.
  EXPECT_EQ(w.catalog->liveCount(), 1u);

  for (std::size_t i : {0u, 3u, 4u}) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(slots[i]);
    const RouteBuildingInstance& b = *slots[i];
    const engine::GameObject& o = b.gameObject();
    EXPECT_EQ(o.name(), b.Definition->ResolvedId());
    EXPECT_EQ(o.transform().parent(), m.buildingsParent.get());
    EXPECT_EQ(b.Owner.get(), &m);
    EXPECT_FALSE(b.WasReusedFromScene);
    // True for B3 alone. B4 has an address too, but the flag tells where the object really came
    // from, and that was its template.
    EXPECT_EQ(b.WasSpawnedFromAddressable, i == 3);
    ASSERT_TRUE(b.Anchor);
    EXPECT_EQ(b.Anchor.get(), o.GetComponent<GeoAnchoredBuilding>());
    EXPECT_FALSE(b.Anchor->IsFixed()) << "the test placement";
    EXPECT_FLOAT_EQ(b.Anchor->offsetMetersNorth, b.Definition->offsetMetersNorth);
    EXPECT_FLOAT_EQ(b.Anchor->baseScaleMultiplier, b.Definition->modelScaleMultiplier);
    EXPECT_FLOAT_EQ(b.Anchor->heightOffset, b.Definition->heightOffset);
    // The model's only renderer is the 20 x 10 x 20 box standing on its origin.
    EXPECT_EQ(Colliders(o), 1);
    // The same box is expected for B0, whose scale multiplier is 2: centre and size are in the
    // object's own space, so its scale does not enter into them.
    test::ExpectNear(o.GetComponent<engine::BoxCollider>()->center, {0, 5, 0});
    test::ExpectNear(o.GetComponent<engine::BoxCollider>()->size, {20, 10, 20});
  }
  EXPECT_EQ(m.CurrentBuildingIndex(), 0);

  // These references turn false once their object is destroyed, so they can be tested after the
  // route changes, when a plain pointer would dangle.
  engine::Ref<engine::GameObject> fromTemplate = &slots[0]->gameObject();
  engine::Ref<engine::GameObject> fromContent = &slots[3]->gameObject();
  m.activeRouteIndex = 1;
  m.StartActiveRoute();
  // The catalogue's count drops during the call itself, while the objects are only checked as gone
  // after the next Step, when destruction has been carried out.
  EXPECT_EQ(w.catalog->liveCount(), 0u) << "released through the catalogue";
  ASSERT_EQ(m.spawnedBuildings().size(), 1u);
  w.Step();
  EXPECT_FALSE(fromTemplate);
  EXPECT_FALSE(fromContent);
  EXPECT_EQ(m.spawnedBuildings()[0]->gameObject().name(), "P1");
}

TEST_F(RouteManagerSpawnTest, SceneBuildingsAreReusedWithTheirOwnCollidersAndStayWhenCleared) {
  engine::GameObject* torre = SceneBuilding("Torre");
  // A size unlike the model's box. The building has a collider of its own, so none is added and
  // the count stays at 1.
  torre->AddComponent<engine::BoxCollider>()->size = {1, 1, 1};
  auto* dialogue = torre->AddComponent<InteractiveDialogue>();
  auto* tap = torre->AddComponent<TapToOpenDialogue>();
  // A building whose only collider is its host's gets a box around its renderers.
  engine::GameObject* kiosco = SceneBuilding("Kiosco");
  // The RouteHostCharacter marks this child as a host. Its collider belongs to the host and must
  // not pass for the building's, or the building would be left without a tap area of its own.
  engine::GameObject* host = w.world.engine().CreateObject("Anfitrion", &kiosco->transform());
  host->AddComponent<RouteHostCharacter>();
  host->AddComponent<engine::BoxCollider>();
  kiosco->transform().SetLocalScale({2, 2, 2});

  RouteManager& m = Add({w.Route("centro", {w.BuildingNear("Torre", 40, 0), w.BuildingNear("Kiosco", 80, 0)}),
                         w.Route("puerto", {w.BuildingNear("P1", -40, 0)})},
                        Mode::PruebasCercaDelJugador);
  const auto& slots = m.spawnedBuildings();
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(&slots[0]->gameObject(), torre);
  EXPECT_EQ(&slots[1]->gameObject(), kiosco);
  EXPECT_TRUE(slots[0]->WasReusedFromScene);
  // The dialogue components the scene object came with are switched off, not removed, which is why
  // these pointers can still be read.
  EXPECT_FALSE(dialogue->enabled());
  EXPECT_FALSE(tap->enabled());
  EXPECT_NE(torre->GetComponent<GeoAnchoredBuilding>(), nullptr);
  EXPECT_EQ(Colliders(*torre), 1) << "its own collider takes the taps";
  ASSERT_EQ(Colliders(*kiosco), 1);
  const engine::BoxCollider* added = kiosco->GetComponent<engine::BoxCollider>();
  // At scale 2 the 20 x 10 x 20 model covers 40 x 20 x 40 in the world, centred 10 up. Divided by
  // the scale that is 20 x 10 x 20 centred at 5; without the division the collider would be twice
  // too large.
  test::ExpectNear(added->center, {0, 5, 0});
  test::ExpectNear(added->size, {20, 10, 20});  // the world box carried back to the scaled object

  m.activeRouteIndex = 1;
  m.StartActiveRoute();
  w.Step();
  // A spawned building is destroyed when its route is cleared; one taken from the scene belongs to
  // the scene and has to survive.
  EXPECT_FALSE(torre->isDestroyed());
  EXPECT_EQ(torre->name(), "Torre");
  EXPECT_EQ(torre->GetComponent<RouteBuildingInstance>(), nullptr) << "only the run-time part goes";
}

TEST_F(RouteManagerSpawnTest, TheAnchoredPlacementShowsOnlyBuildingsWithARealLocation) {
  auto anchored = w.BuildingNear("A", 40, 0);
  auto unready = w.BuildingNear("T", 80, 0);
  // This flag alone keeps T out of the anchored placement. Its scene object is hidden with it, so
  // that it does not stand where the route has no building.
  unready->anclajeRealListo = false;
  engine::GameObject* sceneT = SceneBuilding("T");
  auto authored = w.Route("centro", {anchored, unready});
  RouteManager& m = Add({authored}, Mode::UbicacionRealAnclada);

  ASSERT_NE(m.CurrentRoute(), nullptr);
  EXPECT_NE(m.CurrentRoute(), authored) << "a run-time route made for the placement";
  // The filtered route keeps the authored id and differs in its asset name. Code that compares
  // routes by pointer would not recognise it, but the id still matches.
  EXPECT_EQ(m.CurrentRoute()->ResolvedId(), "centro");
  EXPECT_EQ(m.CurrentRoute()->assetName, "centro_Anclada");
  EXPECT_EQ(m.TotalBuildingsInCurrentRoute(), 1);
  EXPECT_FALSE(sceneT->activeSelf()) << "hidden: it has no real location";
  const GeoAnchoredBuilding* anchor = m.spawnedBuildings()[0]->Anchor.get();
  ASSERT_NE(anchor, nullptr);
  EXPECT_TRUE(anchor->IsFixed());
  EXPECT_DOUBLE_EQ(anchor->latitudFija, anchored->latitudReal);

  // The mode is read at the next start. The authored route, with both buildings, is then used
  // again in place of the filtered one.
  m.modoColocacion = Mode::PruebasCercaDelJugador;
  m.StartActiveRoute();
  EXPECT_TRUE(sceneT->activeSelf()) << "shown again";
  ASSERT_EQ(m.spawnedBuildings().size(), 2u);
  // T is still found by its name although it was hidden until now, so no second object is made for
  // it.
  EXPECT_TRUE(m.spawnedBuildings()[1]->WasReusedFromScene);
  EXPECT_FALSE(m.spawnedBuildings()[0]->Anchor->IsFixed()) << "released to its test offsets";
}

// Two different ways to end up empty: a route whose buildings are all filtered out has no current
// route, while one whose buildings pass the filter but have no model has a route with empty slots.
TEST_F(RouteManagerSpawnTest, RoutesWithNothingToShow) {
  auto unready = w.BuildingNear("T", 80, 0);
  unready->anclajeRealListo = false;
  auto bare = w.BuildingNear("B", 40, 0);
  bare->modelPrefab = nullptr;
  RouteManager& m = Add({w.Route("centro", {unready}), w.Route("vacia", {bare})}, Mode::UbicacionRealAnclada);
  EXPECT_EQ(w.log.count(LogLevel::Warning, "[RouteManager] Modo anclado: ningun edificio de 'centro' tiene "
                                           "'anclajeRealListo' con lat/lon. No se renderiza ninguno."),
            1);
  EXPECT_EQ(w.log.count(LogLevel::Warning, "[RouteManager] La ruta activa no tiene edificios asignados."), 1);
  EXPECT_EQ(m.CurrentRoute(), nullptr);
  EXPECT_EQ(m.TotalBuildingsInCurrentRoute(), 0);

  // None of its buildings can be placed: only empty slots, complete at once.
  m.activeRouteIndex = 1;
  m.StartActiveRoute();
  ASSERT_EQ(m.spawnedBuildings().size(), 1u);
  EXPECT_FALSE(m.spawnedBuildings()[0]);
  // A slot without an object can never be visited, so it must not hold the route open: with no
  // filled slot left, the route counts as completed.
  EXPECT_TRUE(m.IsRouteCompleted());
}

// Three buildings sharing one host template and a fourth with a template of
// its own, in the anchored placement, with `visited` stored before the start.
RouteManager& AddWithHosts(test::RouteManagerWorld& w, const std::vector<std::string>& visited) {
  // Stored before AddRoutes because the manager reads the visits while it spawns. The key has u0,
  // as nobody is signed in, and the anchored placement's "__anclada".
  for (const std::string& id : visited) engine::Prefs::SetInt("RM_Visited_u0_centro__anclada_" + id, 1);
  std::vector<BuildingDefinitionRef> buildings;
  for (const char* id : {"S1", "S2", "S3"}) {
    // The list grows by one each time, so S1, S2 and S3 stand 40, 80 and 120 m north.
    auto b = w.BuildingNear(id, 40.0 * static_cast<double>(buildings.size() + 1), 0);
    b->hostCharacterPrefab = w.host;
    buildings.push_back(b);
  }
  auto own = w.BuildingNear("E", -40, 0);
  own->hostCharacterPrefab = w.otherHost;
  own->hostScaleAnclado = 9;
  own->anfitrionEscalaLocalAnclado = 1.5f;
  buildings.push_back(own);
  return AddRoutes(w, {test::RouteManagerWorld::Route("centro", buildings)}, Mode::UbicacionRealAnclada);
}

// The building the shared host stands under; there is exactly one.
std::string SharedHostStandsAt(test::RouteManagerWorld& w, const RouteManager& m) {
  int hosts = 0;
  // The isDestroyed test leaves out a host that has been destroyed but is still listed until the
  // frame ends, so the count also holds right after a reset.
  for (const auto& o : w.world.engine().objects())
    hosts += o->name() == RouteManager::SharedHostChildName && !o->isDestroyed() ? 1 : 0;
  EXPECT_EQ(hosts, 1) << "one shared host at a time";
  return m.sharedHost() ? m.sharedHost()->transform().parent()->gameObject().name() : "";
}

TEST(RouteManagerHostsTest, TheSharedHostStandsAtTheFirstUnvisitedElseTheLast) {
  // With S1 and S3 visited the host goes back to the gap at S2. With all three visited it stays at
  // S3 although E is still unvisited, because E has a template of its own and is not one of the
  // shared host's places.
  const struct {
    std::vector<std::string> visited;
    const char* at;
  } cases[] = {{{}, "S1"}, {{"S1"}, "S2"}, {{"S1", "S3"}, "S2"}, {{"S1", "S2", "S3"}, "S3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    test::RouteManagerWorld w(test::RouteGuideWorld::Options{.startGps = false});
    // AddWithHosts is an argument, so the manager has been started before SharedHostStandsAt looks
    // for the host.
    EXPECT_EQ(SharedHostStandsAt(w, AddWithHosts(w, c.visited)), c.at);
  }
}

TEST(RouteManagerHostsTest, ABuildingWithATemplateOfItsOwnHasAStaticHost) {
  test::RouteManagerWorld w(test::RouteGuideWorld::Options{.startGps = false});
  RouteManager& m = AddWithHosts(w, {"S1", "S2", "S3"});
  EXPECT_EQ(SharedHostStandsAt(w, m), "S3");
  const engine::GameObject& e = m.spawnedBuildings()[3]->gameObject();
  const engine::Transform* child = e.transform().Find(RouteManager::StaticHostChildName);
  ASSERT_NE(child, nullptr);
  const auto* host = child->gameObject().GetComponent<RouteHostCharacter>();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->building.get(), &e);
  ASSERT_TRUE(host->entrada);
  EXPECT_EQ(host->entrada->name(), "Puerta");
  // The definition's anchored fields are the ones copied: hostScaleAnclado 9 and
  // anfitrionEscalaLocalAnclado 1.5.
  EXPECT_FLOAT_EQ(host->hostScale, 9) << "the anchored placement's scale";
  EXPECT_FLOAT_EQ(host->escalaLocalFija, 1.5f);
  // S1 to S3 also name a host template, but as they share it they are served by the one moving
  // host and get no static child.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(m.spawnedBuildings()[static_cast<std::size_t>(i)]->gameObject().transform().Find(
                  RouteManager::StaticHostChildName),
              nullptr);

  // The reset clears the stored visits, so the host moves from S3 to S1 within the call.
  m.ResetActiveRoute();
  EXPECT_EQ(SharedHostStandsAt(w, m), "S1") << "back at the first building";
  w.Step();
  // Checked again after a frame, when pending destruction is done: the move must leave exactly one
  // host, neither a leftover at S3 nor none at all.
  EXPECT_EQ(SharedHostStandsAt(w, m), "S1");
}

}  // namespace
}  // namespace kemu
