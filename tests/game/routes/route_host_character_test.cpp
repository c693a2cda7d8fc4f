// Hosts beside their buildings: a human size at every zoom, at the door, on
// the street or before the facade, feet on the map, a generous tap box, in
// step with the building's anchor, and the guide's use of them.

#include "game/routes/route_host_character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "engine/base/log.h"
#include "engine/mapview/map_view.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/map/geo_anchored_building.h"
#include "game/map/map_geo_metrics.h"
#include "game/map/map_zoom_scale_reference.h"
#include "game/routes/route_guide_manager.h"
#include "tests/support/geometry_expect.h"
#include "tests/support/route_guide_world.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

using engine::Vector3;

// The cube mesh has sides of length 1, so the local scale is the part's size in its parent's
// units. The tests can then state expected bounds directly from the numbers passed here.
engine::GameObject* AddCube(engine::GameObject& parent, const std::string& name, Vector3 size, Vector3 centre) {
  engine::GameObject* part = parent.engine().CreateObject(name, &parent.transform());
  part->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
  part->AddComponent<engine::MeshRenderer>();
  part->transform().SetLocalScale(size);
  part->transform().SetLocalPosition(centre);
  return part;
}

// A box building of `size`, centred on its pivot in x and z with its bottom at
// local height `bottom`, made of `parts` stacked renderers.
engine::GameObject* BoxBuilding(engine::Engine& e, Vector3 size, int parts = 1, float bottom = 0) {
  engine::GameObject* b = e.CreateObject("Edificio");
  // The height is shared equally among the parts. With height 10, two parts and bottom 2, each
  // slice is 5 high, with centres at 4.5 and 9.5, so together they cover 2 to 12. More than one
  // part checks that the building is measured as the union of its renderers.
  const float slice = size.y / static_cast<float>(parts);
  for (int i = 0; i < parts; ++i) {
    AddCube(*b, "Muro", {size.x, slice, size.z}, {0, bottom + (static_cast<float>(i) + 0.5f) * slice, 0});
  }
  return b;
}

// The host's body at scale 1: 1 wide, 2 tall, 0.5 deep, the feet 0.5 below the pivot.
constexpr Vector3 kBody{1, 2, 0.5f};
// With the feet 0.5 below the pivot, a host at scale 1 standing on height 0 has its pivot at 0.5.
// That is the y value in most of the expected positions; at scale 2 it becomes 1.
constexpr float kFeet = -0.5f;

// A host of `b` as a scene sets one up: fields first, then the object wakes.
RouteHostCharacter* AddHost(engine::GameObject& b, const std::function<void(RouteHostCharacter&)>& set = {}) {
  engine::GameObject* obj = b.engine().CreateObject("Anfitrion", &b.transform());
  // Kept inactive while the body, the building reference and the test's own fields are put in
  // place. An active object would wake as soon as the component is added and would see the
  // defaults instead.
  obj->SetActive(false);
  AddCube(*obj, "Cuerpo", kBody, {0, kFeet + kBody.y / 2, 0});
  auto* host = obj->AddComponent<RouteHostCharacter>();
  host->building = &b;
  if (set) set(*host);
  obj->SetActive(true);
  return host;
}

// At scale 1, clear of the map's ground, so placements read in plain units.
void PlainUnits(RouteHostCharacter& h) {
  h.escalaLocalFija = 1;
  h.pegarAlSuelo = false;
}

Vector3 LocalPosition(const RouteHostCharacter& h) { return h.transform().localPosition(); }

// Goes through the full transform, so the host's scale and its building's are included in the
// height of the feet.
float FeetHeight(const RouteHostCharacter& h) { return h.transform().TransformPoint({0, kFeet, 0}).y; }

// A street-point provider answering `world` for every building.
void StreetPointAt(Vector3 world) {
  // The address of a static serves as the owner's identity. It stays the same across calls and
  // cannot equal a guide's address, which the ownership test further down relies on.
  static const int owner = 0;
  RouteHostCharacter::SetResolverPuntoEnCalle(&owner, [world](const engine::Transform*) { return world; });
}

// A building anchored at (lat, lon) at the map's scale, without real sizes.
GeoAnchoredBuilding* Anchor(engine::GameObject& b, double lat, double lon) {
  auto* anchor = b.AddComponent<GeoAnchoredBuilding>();
  anchor->ConfigurarUbicacionFija(lat, lon, 0, 0, 0, 0, 1, 1, 0, {});
  return anchor;
}

// --- scale ---------------------------------------------------------------------------------------

TEST(RouteHostCharacterTest, ScaleGivesTheHostItsWorldSize) {
  struct Case {
    const char* name;
    Vector3 buildingScale;
    float escalaLocalFija;
    std::optional<float> unplacedAnchorMultiplier;
    Vector3 localScale;
  };
  // A fixed scale of -1 asks for the computed one. For building scale (2, 4, 2) the wanted world
  // size is 7 x 2 = 14, and dividing by each axis gives 7, 3.5 and 7. With multiplier 4 it is 7 x
  // 2 / 4 = 3.5, then 3.5 / 2 = 1.75. A zero x scale is taken as 1 in both steps, which avoids a
  // division by zero.
  const Case cases[] = {
      {"a fixed scale is kept whatever the building", {3, 3, 3}, 2, std::nullopt, {2, 2, 2}},
      {"without an anchor: 7 times the building's x scale, its own divided out",
       {2, 4, 2},
       -1,
       std::nullopt,
       {7, 3.5f, 7}},
      {"an unplaced anchor divides by its multiplier", {2, 2, 2}, -1, 4, {1.75f, 1.75f, 1.75f}},
      {"a flat axis counts as 1", {0, 2, 2}, -1, std::nullopt, {7, 3.5f, 3.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;  // an unplaced anchor warns that it has no map
    TestWorld w;
    engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10});
    b->transform().SetLocalScale(c.buildingScale);
    if (c.unplacedAnchorMultiplier)
      b->AddComponent<GeoAnchoredBuilding>()->baseScaleMultiplier = *c.unplacedAnchorMultiplier;
    RouteHostCharacter* h = AddHost(*b, [&](RouteHostCharacter& s) { s.escalaLocalFija = c.escalaLocalFija; });
    w.Step();
    ExpectNear(h->transform().localScale(), c.localScale);
  }
}

TEST(RouteHostCharacterTest, AnchoredHostKeepsItsAuthoredSizeAtTheReferenceZoomAndFollowsTheMap) {
  RouteGuideWorld w{{.startGps = false}};
  const GeoPoint at{43.7310, 7.4207};
  // Makes the map's present units per metre at this building the reference, so the zoom ratio
  // starts at exactly 1. The call comes before the anchor and host exist, so both meet the
  // reference already set.
  MapZoomScaleReference::Configure(MapGeoMetrics::UnitsPerMeterNorth(*w.tiles, at.lat, at.lon));
  engine::GameObject* b = BoxBuilding(w.world.engine(), {20, 10, 10});
  Anchor(*b, at.lat, at.lon);
  RouteHostCharacter* h = AddHost(*b);
  w.Step();
  // The world scale is compared, not the local one, because the local value also undoes whatever
  // scale the anchor gave the building.
  EXPECT_NEAR(h->transform().lossyScale().x, 7, 1e-3) << "hostScale at the reference zoom";
  w.SetZoom(19);
  w.Step();
  EXPECT_NEAR(h->transform().lossyScale().x, 3.5f, 1e-3) << "a zoom step out halves it";
  // Height follows width, so the host is not stretched when the zoom changes.
  EXPECT_NEAR(h->transform().lossyScale().y, 3.5f, 1e-3);
}

// --- placements -------------------------------------------------------------------------------

TEST(RouteHostCharacterTest, EntranceStandsBeyondTheDoorAndBeside) {
  struct Case {
    const char* name;
    Vector3 door;
    Vector3 expected;
  };
  // Scale 2: own half depth 0.5, so 2.5 + 0.5 out; feet 1 below the pivot, the
  // building's bottom at 2.
  const Case cases[] = {
      {"door in front of the centre", {0, 0, 5}, {-1.5f, 3, 8}},
      {"door on the east side", {10, 0, 0}, {13, 3, 1.5f}},
      {"door at the centre: out along +z", {0, 0, 0}, {-1.5f, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10}, 2, 2);
    engine::GameObject* door = w.engine().CreateObject("Puerta", &b->transform());
    door->SetTag("Entrada");
    door->transform().SetLocalPosition(c.door);
    StreetPointAt({50, 0, 50});  // a door wins over the street
    RouteHostCharacter* h = AddHost(*b, [&](RouteHostCharacter& s) {
      s.escalaLocalFija = 2;
      s.pegarAlSuelo = false;
      s.entrada = door;
      s.sidewaysOffsetLocal = 1.5f;
    });
    // The host starts out turned, so the identity rotation checked below has to come from the
    // placement and cannot be left over from creation.
    h->transform().SetLocalEulerAngles({0, 45, 0});
    w.Step();
    ExpectNear(LocalPosition(*h), c.expected);
    EXPECT_EQ(h->transform().localRotation(), engine::Quaternion::identity()) << "facing the building's forward";
  }
}

TEST(RouteHostCharacterTest, StreetPointInsideTheGrownFootprintIsPushedToItsEdge) {
  // Footprint 20 x 10; margin = own half depth 0.25 + 4 m / 2 at 1 unit per metre.
  constexpr float kHalfZ = 5 + 2.25f;  // and 10 + 2.25 across
  struct Case {
    const char* name;
    Vector3 street;
    float x, z;
  };
  // The point is pushed along its line from the centre until it meets the first edge. For (4, 3)
  // the direction is (0.8, 0.6); reaching z 7.25 takes a length of 12.08 and gives x 9.67, which
  // is still inside the half width of 12.25, so the z edge is the one met. A point at the very
  // centre has no direction and would otherwise divide by zero.
  const Case cases[] = {
      {"just in front", {0, 0, 6}, 0, kHalfZ},
      {"diagonally inside: out along the diagonal", {4, 0, 3}, 0.8f * kHalfZ / 0.6f, kHalfZ},
      {"at the centre: out along +z", {0, 0, 0}, 0, kHalfZ},
      {"far away: used as it comes", {30, 0, 40}, 30, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10});
    StreetPointAt(c.street);
    RouteHostCharacter* h = AddHost(*b, PlainUnits);
    w.Step();
    ExpectNear(LocalPosition(*h), {c.x, 0.5f, c.z});
    // The expected facing is worked out from the final position, so it holds for the pushed and
    // the untouched points alike.
    const Vector3 away = Vector3{c.x, 0, c.z}.normalized();
    // facing away from the building
    ExpectNear(h->transform().forward(), away);
  }
}

TEST(RouteHostCharacterTest, FallbackStandsBeforeTheFacadeOutOfTheBuildingsShadow) {
  struct Case {
    const char* name;
    std::optional<float> cameraPitch;
    float allowance;
  };
  // The allowance is the ground a building of height 10 hides behind a camera at that pitch: 10 /
  // tan(45) = 10 and 10 / tan(30) = 17.32. Straight down nothing is hidden. A level camera would
  // need a division by tan(0), so it gets no allowance, the same as having no camera.
  const Case cases[] = {
      {"no camera", std::nullopt, 0},
      {"looking down at 45 degrees: the full height", 45, 10},
      {"looking down at 30 degrees", 30, 10 / std::tan(30 * engine::kDeg2Rad)},
      {"straight down", 90, 0},
      {"level", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    if (c.cameraPitch) {
      engine::GameObject* cam = w.engine().CreateObject("Main Camera");
      // The tag is what marks this as the scene's main camera, and it is set before the host first
      // places itself.
      cam->SetTag("MainCamera");
      cam->AddComponent<engine::Camera>();
      cam->transform().SetEulerAngles({*c.cameraPitch, 0, 0});
    }
    // Three slices of a third each: the allowance reaches the full 10 only if the height is taken
    // over all of them.
    engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10}, 3);
    RouteHostCharacter* h = AddHost(*b, [](RouteHostCharacter& s) {
      PlainUnits(s);
      s.sidewaysOffsetLocal = 1.5f;
    });
    w.Step();
    // Depth adds up as half the building 5, the allowance, the host's own half depth 0.25 and a
    // gap of 2.5. Without a camera that is 7.75, and at 45 degrees 17.75.
    ExpectNear(LocalPosition(*h), {1.5f, 0.5f, 5 + c.allowance + 0.25f + 2.5f});
    EXPECT_EQ(h->transform().localRotation(), engine::Quaternion::identity());
  }
}

TEST(RouteHostCharacterTest, ManualPlacementIsTakenAsItStands) {
  TestWorld w;
  engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10});
  // This point would place the host at z 7.25 if it were used, so the result below shows that the
  // manual position comes before the street.
  StreetPointAt({0, 0, 6});
  RouteHostCharacter* h = AddHost(*b, [](RouteHostCharacter& s) {
    PlainUnits(s);
    s.usarPosicionManual = true;
    s.posicionManualLocal = {1, 2, 3};
    s.rotacionManualLocal = {0, 90, 0};
  });
  w.Step();
  // The height of 2 is kept as well: the feet are not brought to the building's bottom, which
  // would have given 0.5.
  ExpectNear(LocalPosition(*h), {1, 2, 3});
  EXPECT_NEAR(h->transform().localEulerAngles().y, 90, 1e-3);
}

TEST(RouteHostCharacterTest, FeetStandOnTheMapsGround) {
  for (bool pegar : {true, false}) {
    SCOPED_TRACE(pegar);
    TestWorld w;
    engine::GameObject* map = w.engine().CreateObject("Map");
    map->AddComponent<engine::MapView>();
    // The map lies 3 below the building's bottom, so the two possible grounds cannot be confused.
    map->transform().SetPosition({0, -3, 0});
    engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10});
    RouteHostCharacter* h = AddHost(*b, [&](RouteHostCharacter& s) {
      s.escalaLocalFija = 2;
      s.pegarAlSuelo = pegar;
    });
    // Scale 2 puts the feet 1 below the pivot, so a correction that ignored the host's scale would
    // miss the ground by half a unit.
    w.StepFrames(2);
    EXPECT_NEAR(FeetHeight(*h), pegar ? -3 : 0, 1e-4) << "on the map, else on the building's bottom";
  }
}

TEST(RouteHostCharacterTest, ForcedRotationOverridesThePlacementsTurn) {
  TestWorld w;
  engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10});
  b->transform().SetEulerAngles({0, 30, 0});
  RouteHostCharacter* h = AddHost(*b, PlainUnits);
  // The building is turned by 30 degrees, so a forced rotation wrongly applied in local space
  // would end at 230 degrees instead of 200.
  const engine::Quaternion forced = engine::Quaternion::Euler(0, 200, 0);
  h->rotacionForzadaActiva = true;
  h->rotacionForzadaMundo = forced;
  w.StepFrames(2);
  // Compared by angle, since a quaternion and its negative describe the same turn and a comparison
  // by component could fail on the sign.
  EXPECT_LT(engine::Quaternion::Angle(h->transform().rotation(), forced), 0.01f);
  h->rotacionForzadaActiva = false;
  w.Step();
  // Once released, the host goes back to the building's facing within one step, so the forced
  // rotation leaves nothing behind.
  EXPECT_LT(engine::Quaternion::Angle(h->transform().rotation(), b->transform().rotation()), 0.01f);
}

// --- the building's bounds ---------------------------------------------------------------------

TEST(RouteHostCharacterTest, BuildingBoundsLeaveOutLabelsCharactersDoorsAndTheHost) {
  struct Case {
    const char* part;
    bool counts;
  };
  // The label match ignores case and looks anywhere in the name, as miLABEL shows. Torre is the
  // control: it proves that an ordinary part of the same size does change the result.
  const Case cases[] = {
      {"Label_Nombre", false}, {"miLABEL", false}, {"NPC_Guardia", false}, {"Entrada", false}, {"Torre", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    TestWorld w;
    engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10});
    AddCube(*b, c.part, {2, 2, 40}, {0, 1, 0});  // half depth 20 instead of 5
    RouteHostCharacter* h = AddHost(*b, PlainUnits);
    // Three frames: a host that measured itself would move out by its own depth each time.
    w.StepFrames(3);
    // A counted part moves the host out to 20 + 0.25 + 2.5 = 22.75. One that is left out keeps it
    // at 7.75.
    EXPECT_NEAR(LocalPosition(*h).z, (c.counts ? 20 : 5) + 0.25f + 2.5f, 1e-4);
  }
}

// Geo anchors turn buildings to their facade's bearing: boxes are measured in
// the building's and the host's own axes, not as world boxes carried over.
TEST(RouteHostCharacterTest, BuildingTurnedToItsBearingIsMeasuredInItsOwnAxes) {
  TestWorld w;
  engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10});
  // At 45 degrees a world-aligned box around this 20 x 10 building has half sides of about 10.6,
  // so measuring by world boxes would push the host well beyond the 7.75 expected here.
  b->transform().SetEulerAngles({0, 45, 0});
  RouteHostCharacter* h = AddHost(*b, PlainUnits);
  w.Step();
  // The host inherits the turn, so its own box is checked too. Both its size and its centre must
  // stay those of the unturned body.
  ExpectNear(h->ownLocalBoundsAtScale1(), engine::Bounds::FromCenterExtents({0, 0.5f, 0}, {0.5f, 1, 0.25f}));
  ExpectNear(LocalPosition(*h), {0, 0.5f, 5 + 0.25f + 2.5f});
}

TEST(RouteHostCharacterTest, BuildingIsMeasuredWithoutItsHost) {
  for (bool isHost : {true, false}) {
    SCOPED_TRACE(isHost ? "a host" : "a plain child");
    RouteGuideWorld w{{.startGps = false}};
    engine::GameObject* b = BoxBuilding(w.world.engine(), {20, 10, 40});
    engine::GameObject* child = w.world.engine().CreateObject("Caballero", &b->transform());
    // The body is 100 wide, five times the building, so including it by mistake cannot go
    // unnoticed.
    AddCube(*child, "Cuerpo", {100, 2, 1}, {});
    // The child's name matches none of the excluded names, so what leaves it out is the host
    // component alone. It is added before the anchor, because the anchor has its model size as
    // soon as it is configured, with no step in between.
    if (isHost) child->AddComponent<RouteHostCharacter>()->building = b;
    const GeoAnchoredBuilding* anchor = Anchor(*b, 43.7310, 7.4207);
    ASSERT_TRUE(anchor->hasModelSize());
    EXPECT_NEAR(anchor->modelLocalSize().x, isHost ? 20 : 100, 1e-3);
  }
}

// --- the tap collider ------------------------------------------------------------------------

TEST(RouteHostCharacterTest, TapColliderIsASquareTriggerLargerThanTheHost) {
  TestWorld w;
  engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10});
  RouteHostCharacter* h = AddHost(*b, PlainUnits);
  w.Step();
  // Asserted first because the bounds below mean something only after the host has found renderers
  // to measure.
  ASSERT_TRUE(h->hasOwnBounds());
  ExpectNear(h->ownLocalBoundsAtScale1(), engine::Bounds::FromCenterExtents({0, 0.5f, 0}, {0.5f, 1, 0.25f}));
  const engine::BoxCollider* tap = h->tapCollider();
  ASSERT_NE(tap, nullptr);
  // A trigger can be hit by a tap without pushing against other colliders.
  EXPECT_TRUE(tap->isTrigger);
  ExpectNear(tap->center, {0, 0.5f, 0});
  // 1.4 times the wider horizontal side, on both
  ExpectNear(tap->size, {1.4f, 2, 1.4f});
}

TEST(RouteHostCharacterTest, HostWithAColliderOfItsOwnGetsNoTapCollider) {
  TestWorld w;
  engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10});
  RouteHostCharacter* h = AddHost(*b, [](RouteHostCharacter& s) {
    PlainUnits(s);
    engine::GameObject* hidden = s.gameObject().engine().CreateObject("Sombrero", &s.transform());
    // An inactive child is the hard case: a search through active objects alone would miss this
    // collider and add a tap box beside it.
    hidden->SetActive(false);
    hidden->AddComponent<engine::SphereCollider>();
  });
  w.StepFrames(2);
  EXPECT_EQ(h->tapCollider(), nullptr);
  // Counting with inactive objects included gives exactly the one collider made here, so nothing
  // was added under another reference either.
  EXPECT_EQ(h->gameObject().GetComponentsInChildren<engine::Collider>(true).size(), 1u);
}

TEST(RouteHostCharacterTest, TapColliderFollowsTheModelAtMostOncePerSecond) {
  TestWorld w;
  engine::GameObject* b = BoxBuilding(w.engine(), {20, 10, 10});
  RouteHostCharacter* h = AddHost(*b, PlainUnits);
  // The step ends at time 0.25, and the next refresh is set one second after that, at 1.25.
  w.Step(0.25);  // refreshed at once: the first refresh is due at 0
  const double due = h->nextTapColliderRefresh();
  EXPECT_NEAR(due, 1.25, 1e-9);
  h->transform().Find("Cuerpo")->SetLocalScale({3, 2, 0.5f});  // the model grew wider
  // Steps of 0.125 have an exact binary form, so the clock reaches 1.125 here and exactly 1.25
  // after the next step, without rounding that could shift the refresh by a frame.
  w.StepFor(0.875, 0.125);
  // not before a second has passed
  ExpectNear(h->tapCollider()->size, {1.4f, 2, 1.4f});
  w.Step(0.125);
  // The new width 3 gives 1.4 x 3 = 4.2 on both horizontal sides.
  ExpectNear(h->tapCollider()->size, {4.2f, 2, 4.2f});
  // The next refresh follows one second after this one, so the due time moves on and the model is
  // not measured in every later frame.
  EXPECT_NEAR(h->nextTapColliderRefresh(), due + 1, 1e-9);
}

// --- order and the route guide ------------------------------------------------------------

// The street point is fixed on the map: a host that placed itself before its
// anchor moved the building would stand off it by the map's pan.
TEST(RouteHostCharacterTest, HostFollowsItsBuildingInTheFrameTheAnchorMovesIt) {
  RouteGuideWorld w{{.startGps = false}};
  const GeoPoint at{43.7310, 7.4207};
  // Sixty metres away is far enough to lie outside the building's grown footprint, so the host
  // should stand on the point itself.
  const GeoPoint street = OffsetMeters(at, 0, 60);
  static const int owner = 0;
  // The position is worked out from the map at each call, so it moves with the pan. The world is
  // captured by reference, so the provider may be called only while this test's world exists.
  RouteHostCharacter::SetResolverPuntoEnCalle(&owner, [&w, street](const engine::Transform*) {
    return std::optional<Vector3>(w.tiles->GeoToWorld(street.lon, street.lat));
  });
  engine::GameObject* b = BoxBuilding(w.world.engine(), {20, 10, 10});
  // With the building inactive the host cannot wake yet, although it is created first. This builds
  // the unfavourable creation order on purpose.
  b->SetActive(false);
  RouteHostCharacter* h = AddHost(*b);  // created before the anchor: updates by creation would run it first
  b->SetActive(true);
  const GeoAnchoredBuilding* anchor = Anchor(*b, at.lat, at.lon);
  // The higher execution order, and not the order of creation, is what makes the host update after
  // the anchor.
  EXPECT_GT(h->executionOrder(), anchor->executionOrder());
  w.Step();
  for (double panEast : {0.0005, 0.001}) {
    SCOPED_TRACE(panEast);
    w.map->SetCenter(7.4230 + panEast, 43.73125);
    // A single step after the pan: a host running before its anchor would still be one pan behind
    // at the check.
    w.Step();
    const Vector3 expected = w.tiles->GeoToWorld(street.lon, street.lat);
    EXPECT_NEAR(h->transform().position().x, expected.x, 1e-2);
    EXPECT_NEAR(h->transform().position().z, expected.z, 1e-2);
  }
}

TEST(RouteHostCharacterTest, GuideLeadsToTheBuildingsOwnActiveHost) {
  enum class Host { Own, OtherBuildings, Inactive };
  for (Host kind : {Host::Own, Host::OtherBuildings, Host::Inactive}) {
    SCOPED_TRACE(static_cast<int>(kind));
    RouteGuideWorld w{{.startGps = false}};
    // The scene's explicit host position is cleared so that the guide has to look for a host
    // component on the building.
    RouteGuideManager& g = w.AddGuide([](RouteGuideManager& m) { m.scene.hostPosition = nullptr; });
    AddCube(*w.building, "Nave", {20, 10, 10}, {0, 5, 0});
    engine::GameObject* other = w.world.engine().CreateObject("Palacio");
    RouteHostCharacter* h = AddHost(*w.building);
    // The host stays a child of the target building and just its building field changes, so a
    // search by hierarchy alone would wrongly accept it.
    if (kind == Host::OtherBuildings) h->building = other;
    if (kind == Host::Inactive) h->gameObject().SetActive(false);
    const Vector3 pos = w.building->transform().position();
    Vector3 snapped;
    ASSERT_TRUE(g.TrySnapWorldToNetwork(pos, snapped)) << "the building stands inside the street network";

    // Not stepped yet: the guide brings the host up to date itself.
    const Vector3 arrival = g.ResolveArrivalWorldPosition(w.building);
    if (kind == Host::Own) {
      const Vector3 host = h->transform().position();
      // The arrival takes x and z from the host but keeps the building's height.
      ExpectNear(arrival, {host.x, pos.y, host.z});
      EXPECT_GT(Vector3::Distance(arrival, pos), 5) << "beside the building, not at its pivot";
      // A regular step must leave the host where the guide's early update put it; otherwise the
      // route would end at a spot the host then leaves.
      w.Step();
      // where the host's own update puts it
      ExpectNear(h->transform().position(), host, 1e-3f);
    } else {
      // no host: the building's position on the street network
      ExpectNear(arrival, snapped);
    }
  }
}

TEST(RouteHostCharacterTest, GuideProvidesTheStreetPointWhileItLives) {
  RouteGuideWorld w{{.startGps = false}};
  RouteGuideManager& g = w.AddGuide();
  const RouteHostCharacter::StreetPointResolver& resolver = RouteHostCharacter::ResolverPuntoEnCalle();
  ASSERT_TRUE(resolver);
  Vector3 snapped;
  ASSERT_TRUE(g.TrySnapWorldToNetwork(w.building->transform().position(), snapped));
  const std::optional<Vector3> point = resolver(&w.building->transform());
  ASSERT_TRUE(point);
  ExpectNear(*point, snapped);
  // Without a building there is nothing to snap, so the provider answers with an empty optional
  // instead of failing.
  EXPECT_FALSE(resolver(nullptr));
  w.world.engine().Destroy(&g.gameObject());
  // Destruction is completed by the step, and the guide withdraws its provider as part of it. Left
  // in place, the provider would go on calling a guide that no longer exists.
  w.Step();
  EXPECT_FALSE(RouteHostCharacter::ResolverPuntoEnCalle());
}

TEST(RouteHostCharacterTest, GuideLeavesAnotherOwnersStreetPoint) {
  RouteGuideWorld w{{.startGps = false}};
  RouteGuideManager& g = w.AddGuide();
  // Replaces the provider the guide registered on creation. Its owner is now another address, so
  // the guide has to compare owners before it clears anything.
  StreetPointAt({1, 2, 3});
  w.world.engine().Destroy(&g.gameObject());
  w.Step();
  ASSERT_TRUE(RouteHostCharacter::ResolverPuntoEnCalle());
  // This provider ignores its argument, so a null building still gets the fixed point and shows
  // that it is the same provider as before.
  ExpectNear(*RouteHostCharacter::ResolverPuntoEnCalle()(nullptr), {1, 2, 3});
}

TEST(RouteHostCharacterTest, StreetPointProviderDoesNotOutliveItsRun) {
  {
    TestWorld w;
    StreetPointAt({1, 2, 3});
  }
  // The provider is static state shared by all hosts. If it survived its world, a later test in
  // the same process would place hosts at this point instead of before the facade.
  EXPECT_FALSE(RouteHostCharacter::ResolverPuntoEnCalle());
}

}  // namespace
}  // namespace kemu::test
