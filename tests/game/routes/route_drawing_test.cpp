// The drawn route: built parts, widths by zoom, the join at the marker's rim,
// the cut around the avatar with its arrow, the marker's animation and the
// visibility switches.

#include "game/routes/route_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "game/core/kemu_brand_colors.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using engine::Vector3;

constexpr double kLat = 43.7314, kLon = 7.4206;  // Monaco

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Looks a part up by name and gives null when it is missing, so a test can assert first. Hidden
// parts are found too: the marker is inactive when it is looked up.
engine::GameObject* Child(engine::GameObject& parent, const std::string& name) {
  engine::Transform* t = parent.transform().Find(name);
  return t ? &t->gameObject() : nullptr;
}

// A guide object owning a drawing, and optionally a map at zoom 20 and an avatar.
struct Fixture {
  // The drawing below is initialised from these settings and from the guide, so the members have
  // to keep this order.
  explicit Fixture(RouteDrawingSettings s = {}) : settings(s) {}
  test::TestWorld world;
  RouteDrawingSettings settings;
  engine::GameObject* guide = world.engine().CreateObject("RouteGuide");
  RouteDrawing drawing{*guide, settings};

  void Build() {
    drawing.BuildLineRenderer();
    drawing.BuildMarker();
  }
  engine::TileSetControl* AddMap() {
    auto* obj = world.engine().CreateObject("Map");
    map = obj->AddComponent<engine::MapView>();
    auto* tiles = obj->AddComponent<engine::TileSetControl>();
    tiles->Resize(4096, 4096, 840, 840);
    map->SetCenter(kLon, kLat);
    map->SetZoom(20);
    return tiles;
  }
  // An avatar at `at` whose body is a box `size` units across.
  engine::Transform* AddAvatar(Vector3 at, float size, engine::GameObject* on = nullptr) {
    engine::GameObject* obj = on ? on : world.engine().CreateObject("Player");
    auto* body = world.engine().CreateObject("Body", &obj->transform());
    body->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
    body->AddComponent<engine::MeshRenderer>();
    // The cube is scaled in x and z only, so a size of 2 gives a radius of 1 on the ground.
    body->transform().SetLocalScale({size, 1, size});
    obj->transform().SetPosition(at);
    return &obj->transform();
  }
  engine::MapView* map = nullptr;
};

// Covers the state straight after building: both lines exist but are disabled and hold no points,
// and the marker is inactive until something shows it.
TEST(RouteDrawingTest, BuildsNamedPartsWithTheirSortingMaterialsAndScales) {
  Fixture f;
  f.Build();
  engine::GameObject* outline = Child(*f.guide, "RouteLineOutline");
  engine::GameObject* line = Child(*f.guide, "RouteLine");
  engine::GameObject* marker = Child(*f.guide, "RouteTargetMarker");
  ASSERT_TRUE(outline && line && marker);
  EXPECT_EQ(f.drawing.line(), line->GetComponent<engine::LineRenderer>());
  EXPECT_EQ(f.drawing.outlineLine(), outline->GetComponent<engine::LineRenderer>());

  for (const engine::LineRenderer* lr : {f.drawing.line(), f.drawing.outlineLine()}) {
    EXPECT_FALSE(lr->enabled());
    EXPECT_EQ(lr->positionCount(), 0);
    EXPECT_TRUE(lr->useWorldSpace);
    EXPECT_EQ(lr->alignment, engine::LineAlignment::TransformZ);
    EXPECT_EQ(lr->textureMode, engine::LineTextureMode::Stretch);
    EXPECT_EQ(lr->numCapVertices, 8);
    EXPECT_EQ(lr->numCornerVertices, 8);
    ExpectNear(lr->transform().forward(), Vector3::up());  // lies flat, facing up
  }
  EXPECT_EQ(f.drawing.line()->sortingOrder, 1);
  EXPECT_EQ(f.drawing.outlineLine()->sortingOrder, 0);
  EXPECT_FLOAT_EQ(f.drawing.line()->widthMultiplier, 2.5f);
  EXPECT_FLOAT_EQ(f.drawing.outlineLine()->widthMultiplier, 2.5f * 1.35f);
  EXPECT_FLOAT_EQ(f.drawing.outlineLine()->sharedMaterial()->color.r, 0.2f);
  EXPECT_FLOAT_EQ(f.drawing.outlineLine()->sharedMaterial()->color.a, 0.9f);
  EXPECT_EQ(f.drawing.line()->sharedMaterial().get(), f.drawing.lineMaterial());
  EXPECT_FLOAT_EQ(f.drawing.line()->startColor().r, KeMuBrandColors::Naranja.r);
  EXPECT_FLOAT_EQ(f.drawing.line()->endColor().a, 1.0f);

  EXPECT_FALSE(marker->activeSelf());
  engine::GameObject* ring = Child(*marker, "PulseRing");
  engine::GameObject* core = Child(*marker, "Core");
  ASSERT_TRUE(ring && core);
  ExpectNear(ring->transform().localScale(), {10, 0.05f, 10});
  ExpectNear(core->transform().localScale(), {3, 3, 3});
  EXPECT_EQ(f.drawing.markerRing()->sortingOrder, 2);
  EXPECT_EQ(f.drawing.markerCore()->sortingOrder, 5);
  EXPECT_FLOAT_EQ(f.drawing.markerRing()->sharedMaterial()->color.a, 0.35f);
  EXPECT_EQ(ring->GetComponent<engine::MeshFilter>()->sharedMesh,
            engine::BuiltinMeshes::Get(engine::PrimitiveType::Cylinder));
  ASSERT_EQ(f.drawing.markerSparkles().size(), 10u);
  EXPECT_EQ(f.drawing.markerSparkles()[9], Child(*marker, "Sparkle_9"));
  EXPECT_NE(f.drawing.markerSparkleMats()[0], f.drawing.markerSparkleMats()[1]);  // each fades on its own
  EXPECT_FLOAT_EQ(f.drawing.markerSparkleMats()[0]->color.g, KeMuBrandColors::Amarillo.g);
  EXPECT_EQ(f.drawing.flechaRoot(), nullptr);  // built only when first needed

  RouteDrawingSettings none;
  none.markerSparkleCount = 0;
  RouteDrawing bare(*f.world.engine().CreateObject("Other"), none);
  bare.BuildMarker();
  EXPECT_TRUE(bare.markerSparkles().empty());
  bare.UpdateMarker({.arrivalPoint = Vector3{}});  // nothing to animate, nothing breaks
}

// Width in world units is the setting in metres times the units per metre at that latitude, so it
// has to be worked out again whenever the zoom changes. Dividing the scale out gives 2.5 at both
// zooms.
TEST(RouteDrawingTest, LineKeepsItsWidthInMetresAcrossZooms) {
  Fixture f;
  f.Build();
  engine::TileSetControl* tiles = f.AddMap();
  float worldWidth[2] = {};
  for (int i = 0; i < 2; ++i) {
    const float zoom = 20.0f - static_cast<float>(i);
    SCOPED_TRACE(zoom);
    f.map->SetZoom(zoom);
    f.drawing.UpdateLineWidthForZoom({kLat, kLon}, tiles);
    const float upm = static_cast<float>(tiles->projection().UnitsPerMeter(kLat));
    worldWidth[i] = f.drawing.line()->widthMultiplier;
    EXPECT_NEAR(worldWidth[i] / upm, 2.5f, 1e-3f);
    EXPECT_NEAR(f.drawing.outlineLine()->widthMultiplier / upm, 2.5f * 1.35f, 1e-3f);
  }
  // One zoom step out halves the map's scale, so the same 2.5 m take half the world units at zoom
  // 19.
  EXPECT_NEAR(worldWidth[1] / worldWidth[0], 0.5f, 1e-4f);

  // Without a tile-set the width stays as it is.
  f.drawing.UpdateLineWidthForZoom({kLat, kLon}, nullptr);
  EXPECT_FLOAT_EQ(f.drawing.line()->widthMultiplier, worldWidth[1]);
}

TEST(RouteDrawingTest, JoinRouteToMarkerEndsAtTheRimSoTheRibbonEdgesMeetIt) {
  Fixture f;
  f.Build();  // line width 2.5 units, no map: zoom multiplier 1, rim 10 x 0.65 x 0.5 = 3.25
  const RouteDrawingContext ctx{.arrivalPoint = Vector3{0, 7, 0}};
  struct Case {
    const char* name;
    std::vector<Vector3> in, out;
  };
  // Distances are taken in x and z. The new end gets the height of the last route point, not the 7
  // of the arrival point: a last point at height 2 yields {0, 2, 3}. A route with no point outside
  // the rim shrinks to two equal points over the target, which leaves no length to draw, and an
  // empty one stays empty.
  const Case cases[] = {
      // sqrt(3.25^2 - 1.25^2) = 3; the point at 2 lies inside the rim and goes.
      {"stops at the rim", {{30, 0, 0}, {10, 0, 0}, {2, 0, 0}}, {{30, 0, 0}, {10, 0, 0}, {3, 0, 0}}},
      {"last point at the target is replaced", {{0, 0, 20}, {0.005f, 2, 0}}, {{0, 0, 20}, {0, 2, 3}}},
      {"wholly inside the rim", {{2, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}},
      {"one point inside", {{1, 4, 1}}, {{0, 4, 0}, {0, 4, 0}}},
      {"nothing to join", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = f.drawing.JoinRouteToMarker(c.in, ctx);
    ASSERT_EQ(out.size(), c.out.size());
    for (std::size_t i = 0; i < out.size(); ++i) ExpectNear(out[i], c.out[i]);
  }
  EXPECT_EQ(f.drawing.JoinRouteToMarker({{30, 0, 0}}, {}).size(), 1u);  // no target: untouched
}

TEST(RouteDrawingTest, StartIsCutAroundTheAvatarAndAnArrowPointsTheWay) {
  Fixture f;
  f.Build();
  f.drawing.line()->widthMultiplier = 1;
  f.drawing.SetVisible(true);
  engine::Transform* avatar = f.AddAvatar({0, 0, 0}, 2);  // radius 1: gap 1 + 1 width = 2
  const RouteDrawingContext ctx{.avatar = avatar};

  // The route is cut at the gap, the arrow takes its place from there, and the line begins again
  // beyond the arrow. The input height of 5 is dropped: arrow and line are laid at the floor
  // height.
  f.drawing.ApplyPointsToLine({{0, 5, 0}, {10, 5, 0}, {10, 5, 10}}, ctx);
  ASSERT_TRUE(f.drawing.flechaVisible());
  engine::GameObject* arrow = f.drawing.flechaRoot();
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->transform().parent(), &f.guide->transform());
  EXPECT_TRUE(arrow->activeSelf());
  const float y = 0.18f;  // 150 x 0.0012 without a camera
  // The arrow's origin is at its back, so it sits at the cut, 2 units from the avatar, and reaches
  // 2.4 units forward.
  ExpectNear(arrow->transform().position(), {2, y, 0});
  ExpectNear(arrow->transform().forward(), {1, 0, 0});
  ExpectNear(arrow->transform().localScale(), {2.4f, 1, 2.4f});
  // The fill is 2.4 long and 2.64 wide; the line resumes 0.45 widths past its tip.
  engine::GameObject* fill = Child(*arrow, "Relleno");
  ASSERT_NE(fill, nullptr);
  const auto& v = fill->GetComponent<engine::MeshFilter>()->sharedMesh->vertices();
  ExpectNear(fill->transform().TransformPoint(v[0]), {4.4f, y, 0});
  // Vertices 1 and 3 are the two rear corners, at 0.55 of the scale to each side: 2 x 0.55 x 2.4 =
  // 2.64.
  EXPECT_NEAR(engine::Vector3::Distance(fill->transform().TransformPoint(v[1]), fill->transform().TransformPoint(v[3])),
              2.64f, 1e-3f);
  const auto& pts = f.drawing.line()->positions();
  ASSERT_EQ(pts.size(), 3u);
  // The tip at 4.4 plus 0.45 x 1 for the line width gives 4.85.
  ExpectNear(pts[0], {4.85f, y, 0});
  ExpectNear(pts[2], {10, y, 10});
  EXPECT_EQ(f.drawing.outlineLine()->positions(), pts);

  // 2 + 3.5 units: 3.5 < 1.5 arrows after the cut, so no arrow and the line starts at the gap.
  f.drawing.ApplyPointsToLine({{0, 0, 0}, {5.5f, 0, 0}}, ctx);
  // 1.5 x 2.4 is 3.6, just over the 3.5 units left, so the arrow is switched off while its object
  // is kept.
  EXPECT_FALSE(f.drawing.flechaVisible());
  EXPECT_FALSE(arrow->activeSelf());
  ExpectNear(f.drawing.line()->positions().front(), {2, y, 0});

  // The guide's model stands beside the avatar: the gap is around the model.
  RouteDrawingContext shifted = ctx;
  // The centre becomes {0, 0, -3}, so a radius of 2 cuts the route at z = -1.
  shifted.avatarOffset = Vector3{0, 0, -3};
  const auto cut =
      RouteDrawing::CortarDesdeDistanciaRadial({{0, 0, -3}, {0, 0, 7}}, RouteDrawing::CentroVisualNubaro(shifted), 2);
  ExpectNear(cut.front(), {0, 0, -1});

  // A route wholly inside the gap leaves nothing to draw.
  f.drawing.ApplyPointsToLine({{0.5f, 0, 0}, {1, 0, 0}}, ctx);
  EXPECT_EQ(f.drawing.line()->positionCount(), 0);
}

TEST(RouteDrawingTest, AvatarRadiusIgnoresTheDrawingsOwnPartsAndIsCached) {
  // The guide sitting on the avatar itself must not count its own marker as the body.
  test::TestWorld world;
  RouteDrawingSettings settings;
  auto* player = world.engine().CreateObject("Player");
  RouteDrawing drawing(*player, settings);
  drawing.BuildLineRenderer();
  drawing.BuildMarker();
  // The ring is 10 units across, so counting it would give 5 instead of the body's 1.5. It has to
  // be active here, otherwise being hidden could be what kept it out.
  drawing.markerRoot()->SetActive(true);
  auto* body = world.engine().CreateObject("Body", &player->transform());
  body->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
  body->AddComponent<engine::MeshRenderer>();
  body->transform().SetLocalScale({3, 1, 1});
  EXPECT_NEAR(drawing.RadioNubaro(&player->transform()), 1.5f, 1e-4f);
  body->transform().SetLocalScale({5, 1, 1});
  // The radius is kept for a while: the wider body goes unseen after 0.4 s and is picked up by 0.6
  // s, so a caller can get a value about half a second old.
  world.StepFor(0.4);
  EXPECT_NEAR(drawing.RadioNubaro(&player->transform()), 1.5f, 1e-4f);  // still cached
  world.StepFor(0.2);
  EXPECT_NEAR(drawing.RadioNubaro(&player->transform()), 2.5f, 1e-4f);
  EXPECT_FLOAT_EQ(drawing.RadioNubaro(nullptr), 0);
}

TEST(RouteDrawingTest, ArrowMeshScalesAboutItsMiddleKeepingTheTip) {
  struct Case {
    float escala, corrimiento;
    Vector3 v[4];
  };
  const Case cases[] = {
      {1, 0, {{0, 0, 1}, {0.55f, 0, 0}, {0, 0, 0.22f}, {-0.55f, 0, 0}}},
      {1.18f, -0.09f, {{0, 0, 1}, {0.649f, 0, -0.18f}, {0, 0, 0.0796f}, {-0.649f, 0, -0.18f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escala);
    const auto mesh = RouteDrawing::MallaFlecha(c.escala, c.corrimiento);
    EXPECT_EQ(mesh->name, "KeMuFlechaRuta");
    ASSERT_EQ(mesh->vertexCount(), 4);
    for (int i = 0; i < 4; ++i) ExpectNear(mesh->vertices()[static_cast<std::size_t>(i)], c.v[i]);
    // Vertices run tip, right corner, notch, left corner. Splitting along the edge from tip to
    // notch keeps the hollow at the back open; a split from corner to corner would cover it.
    EXPECT_EQ(mesh->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
    ExpectNear(mesh->normals()[2], Vector3::up());
    EXPECT_FLOAT_EQ(mesh->uv()[2].y, 0.3f);
    EXPECT_NEAR(mesh->bounds().max().z, 1.0f, 1e-5f);
    EXPECT_NEAR(mesh->bounds().min().z, c.v[1].z, 1e-5f);
  }
}

TEST(RouteDrawingTest, FloorHeightFollowsTheCameraDistanceWithinLimits) {
  Fixture f;
  engine::Transform* avatar = f.AddAvatar({0, 0, 0}, 1);
  auto* cam = f.world.engine().CreateObject("Cam")->AddComponent<engine::Camera>();
  engine::TileSetControl* tiles = f.AddMap();
  struct Case {
    float distance;
    bool withCamera, withTiles;
    float expected;
  };
  const Case cases[] = {
      {100, true, false, 0.12f},  {20, true, false, 0.05f}, {2000, true, false, 1.2f},
      {100, false, false, 0.18f}, {100, true, true, 3.12f},
  };
  tiles->transform().SetPosition({0, 3, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // Straight above the avatar at the origin, so the camera's height is its distance. With the
    // tile-set at 3, a distance taken to the map instead would be 97 and give 3.1164, not 3.12.
    cam->transform().SetPosition({0, c.distance, 0});
    const RouteDrawingContext ctx{
        .tileSet = c.withTiles ? tiles : nullptr, .avatar = avatar, .camera = c.withCamera ? cam : nullptr};
    EXPECT_NEAR(f.drawing.AlturaPiso(ctx), c.expected, 1e-4f);
  }
}

TEST(RouteDrawingTest, MarkerPulsesAndFollowsTheZoomWithinLimits) {
  Fixture f;
  f.world.StepFor(1.3);  // a moment into the run, so the pulse is under way
  f.Build();
  engine::TileSetControl* tiles = f.AddMap();
  const double refUpm = RouteDrawing::ComputeCurrentUnitsPerMeter(tiles, {kLat, kLon});
  RouteDrawingContext ctx{.tileSet = tiles,
                          .arrivalPoint = Vector3{40, 9, -20},
                          .gps = GeoPoint{kLat, kLon},
                          .referenceUnitsPerMeter = refUpm};
  // No step runs after this line, so the drawing and the expectations read the same time and the
  // sines can be compared closely.
  const float t = static_cast<float>(engine::Time::unscaledTime());
  const float pulse = 1 + 0.35f * std::sin(t * 2.2f);

  struct Case {
    float zoom;
    double reference;
    bool gps;
    float m;
  };
  // The multiplier is the current scale over the reference. Zoom 19 halves it; a reference a
  // thousand times larger would give 0.001 and is held at 0.01. Without a position, or with a
  // reference of zero, where no ratio can be formed, it falls back to 1.
  const Case cases[] = {
      {20, refUpm, true, 1},      {19, refUpm, true, 0.5f}, {20, refUpm * 1000, true, 0.01f},
      {20, refUpm * 2, false, 1}, {20, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.zoom) + " m " + std::to_string(c.m));
    f.map->SetZoom(c.zoom);
    ctx.referenceUnitsPerMeter = c.reference;
    ctx.gps = c.gps ? std::optional<GeoPoint>(GeoPoint{kLat, kLon}) : std::nullopt;
    EXPECT_NEAR(RouteDrawing::ResolveMarkerZoomMultiplier(ctx), c.m, 1e-4f);
    f.drawing.UpdateMarker(ctx);
    EXPECT_NEAR(f.drawing.markerRing()->transform().localScale().x, c.m * 10 * pulse, 1e-3f);
    EXPECT_NEAR(f.drawing.markerRing()->transform().localScale().y, c.m * 0.05f, 1e-5f);
    EXPECT_NEAR(f.drawing.markerCore()->transform().localScale().x, c.m * 3 * (1 + 0.12f * std::sin(t * 3.3f)), 1e-3f);
  }

  // The root floats 1.6 floor heights up (150 x 0.0012 = 0.18 without camera); the core stands on the floor.
  ExpectNear(f.drawing.markerRoot()->transform().position(), {40, 0.288f, -20});
  // The arrival point's height of 9 plays no part in either position. The core is a child of the
  // root, so it has to undo the root's lift to stay at 0.
  ExpectNear(f.drawing.markerCore()->transform().position(), {40, 0, -20});
  // Sparkle 0 rises with phase frac(0.55 t) on a circle of 0.3 ring radii turning at 0.7 rad/s.
  const float p = 0.55f * t - std::floor(0.55f * t);
  // The loop ends on a case with multiplier 1, which these plain figures are written for; keep
  // such a case last.
  ExpectNear(f.drawing.markerSparkles()[0]->transform().localPosition(),
             {3 * std::cos(0.7f * t), 12 * p, 3 * std::sin(0.7f * t)});
  // Opacity is a half sine over the rise, zero at both ends, so the jump from the top back to the
  // bottom is not seen. At t = 1.3, p is 0.715, the height 8.58 and the opacity about 0.78.
  EXPECT_NEAR(f.drawing.markerSparkleMats()[0]->color.a, std::sin(std::numbers::pi_v<float> * p), 1e-4f);
}

// Three switches act apart. The line, its outline and the arrow need a visible route and no
// dialogue; the marker's root follows visibility alone; the ring and core follow the dialogue
// alone. During a dialogue the root thus stays on with only its sparkles showing, and in the
// hidden case the ring and core keep their enabled flag but vanish with their inactive parent.
TEST(RouteDrawingTest, SetVisibleHidesTheRouteAndKeepsSparklesDuringDialogues) {
  Fixture f;
  f.Build();
  f.drawing.line()->widthMultiplier = 1;
  engine::Transform* avatar = f.AddAvatar({0, 0, 0}, 1);
  f.drawing.SetVisible(true);
  f.drawing.ApplyPointsToLine({{0, 0, 0}, {20, 0, 0}}, {.avatar = avatar});
  // The arrow is built on first need, so a route long enough to have one must be applied before
  // the loop reads flechaRoot().
  ASSERT_TRUE(f.drawing.flechaVisible());
  engine::GameObject* sparkle = f.drawing.markerSparkles()[0];
  struct Case {
    bool visible, dialogue;
    bool line, marker, ringAndCore;
  };
  // The last row repeats the first to show that hiding leaves nothing switched off for good.
  const Case cases[] = {
      {true, false, true, true, true},
      {true, true, false, true, false},
      {false, false, false, false, true},
      {true, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.visible) + "/" + std::to_string(c.dialogue));
    f.drawing.SetVisible(c.visible, c.dialogue);
    EXPECT_EQ(f.drawing.line()->enabled(), c.line);
    EXPECT_EQ(f.drawing.outlineLine()->enabled(), c.line);
    EXPECT_EQ(f.drawing.flechaRoot()->activeSelf(), c.line);
    EXPECT_EQ(f.drawing.markerRoot()->activeSelf(), c.marker);
    EXPECT_EQ(f.drawing.markerRing()->enabled(), c.ringAndCore);
    EXPECT_EQ(f.drawing.markerCore()->enabled(), c.ringAndCore);
    EXPECT_TRUE(sparkle->activeSelf());
  }
  f.drawing.AdvanceFlow(0.5f);
  // A shift of -0.7 after 0.5 s is a rate of 1.4 per second.
  EXPECT_FLOAT_EQ(f.drawing.lineMaterial()->mainTextureOffset.x, -0.7f);
}

}  // namespace
}  // namespace kemu
