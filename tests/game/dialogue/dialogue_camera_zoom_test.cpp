// The dialogue camera's zoom, driven directly on a map served by a loopback
// tile server: the dialogue zoom for near and far targets, the player's
// taking of the zoom, the zoom animation, the hold and the wait for the
// tiles around the speaker. The director is disabled so that only the
// operations under test run.

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/mapview/map_view.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/map/rumbal_map_setup.h"
#include "tests/support/tile_server_map.h"

namespace kemu::test {
namespace {

using engine::Vector3;

// Column and row, at zoom 16, of the tile under the speaker, who stands at the view's centre.
constexpr int kX = MapFixture::kX, kY = MapFixture::kY;

// A map, a disabled director and a speaker at the map's centre. Tests that do not wait for tiles
// to load pass a smaller texture size.
struct ZoomWorld {
  // 3072 units of mesh over 12 tiles of 256 px: the speaker's 9 by 9 grid lies well inside.
  explicit ZoomWorld(int texturePx = 3072) : map(server.urlTemplate(), {}, texturePx) {
    map.obj->SetTag("Map");
    director = map.world.engine().CreateObject("DialogueCameraDirector")->AddComponent<DialogueCameraDirector>();
    // Routines started on the director still advance while it is disabled; the animation and tile
    // wait tests depend on that.
    director->SetEnabled(false);
    speaker = map.world.engine().CreateObject("Speaker");
    const engine::GeoPoint c = map.view->center();
    speaker->transform().SetPosition(map.tileSet->GeoToWorld(c.lon, c.lat));
  }
  // A square ground mesh under the map object.
  void AddMapMesh(Vector3 centre, float half) {
    engine::GameObject* ground = map.world.engine().CreateObject("MapMesh", &map.obj->transform());
    ground->transform().SetPosition(centre);
    // The cube mesh is one unit wide, so a scale of 2 * half makes it reach half to each side of
    // the centre.
    ground->transform().SetLocalScale({2 * half, 1, 2 * half});
    ground->AddComponent<engine::MeshFilter>()->sharedMesh = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
    ground->AddComponent<engine::MeshRenderer>();
  }
  bool LoadAll() {
    const engine::TileManager& tm = map.view->tileManager();
    // Before the first tiles are created nothing is pending either, so an empty list must not
    // count as loaded. A tile that failed is no longer pending.
    return PumpUntil(map.world, [&] { return !tm.tiles().empty() && tm.PendingCount() == 0; });
  }
  void FingerDown() {
    engine::Input& input = engine::Input::For(map.world.engine());
    input.touchscreenPresent = true;
    // No end of the touch is injected, so the finger stays down for the rest of that world's life.
    input.InjectTouch(0, engine::TouchPhase::Began, {10, 10});
    map.world.Step();
  }
  engine::Transform* Speaker() const { return &speaker->transform(); }

  TileServer server;  // outlives the world, which cancels its downloads first
  // Built from the server's address, so it has to be declared after it.
  MapFixture map;
  DialogueCameraDirector* director = nullptr;
  engine::GameObject* speaker = nullptr;
};

// The expected values follow the player's zoom plus log2(safe share / distance), held between the
// player's zoom and the dialogue zoom of 20. At twice the safe share that is 18 - 1 = 17, raised
// back to 18.
TEST(DialogueCameraZoomTest, AFarTargetLowersTheDialogueZoomButNeverBelowThePlayersZoom) {
  // Off the origin, so a distance measured from the world's origin instead of the mesh's centre
  // would give other zooms.
  const Vector3 centre{5, 0, -3};
  constexpr float kHalf = 100;
  const float hf = kHalf * 0.55f;  // the safe share of the half mesh
  struct Case {
    const char* name;
    float playerZoom;
    float distance;
    bool mesh;
    float maxZoom;  // of the map set-up; 0 none
    float expected;
  };
  const Case cases[] = {
      {"a quarter of the safe share: two levels of room", 18, hf / 4, true, 0, 20},
      {"half of it: one level", 18, hf / 2, true, 0, 19},
      {"at its edge: the player's zoom", 18, hf, true, 0, 18},
      {"beyond it: still not below the player's zoom", 18, 2 * hf, true, 0, 18},
      {"the player already at the dialogue zoom", 20, 2 * hf, true, 0, 20},
      {"without a map mesh", 18, 2 * hf, false, 0, 20},
      {"the map set-up's maximum caps it", 18, hf / 4, true, 19, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each row, so that no mesh or map set-up carries over to the next.
    ZoomWorld w(200);
    if (c.mesh) w.AddMapMesh(centre, kHalf);
    if (c.maxZoom > 0)
      w.map.world.engine().CreateObject("MapSetup")->AddComponent<RumbalMapSetup>()->maxZoom = c.maxZoom;
    w.map.view->SetZoom(c.playerZoom);
    // Diagonal and lifted: only the horizontal distance counts.
    w.speaker->transform().SetPosition(centre + Vector3{0.6f * c.distance, 40, 0.8f * c.distance});
    // The factors 0.6 and 0.8 make the horizontal distance exactly c.distance. Counting the lift
    // of 40 would turn the first row's 13.75 into 42.3 and its zoom of 20 into about 18.4.
    EXPECT_NEAR(w.director->ZoomObjetivoPara(w.Speaker()), c.expected, 1e-3f);
  }
}

TEST(DialogueCameraZoomTest, ThePlayerTookTheZoomWithAFingerDownOrADriftPastTwoHundredths) {
  struct Case {
    const char* name;
    float written;  // -1: nothing written since the reset
    float playerZoom;  // -1: the player left it
    bool finger;
    bool expected;
  };
  const Case cases[] = {
      {"nothing written, zoom elsewhere", -1, 17, false, false},
      {"a finger on the screen", 18, -1, true, true},
      {"drift of 0.02", 18, 18.02f, false, false},
      {"drift of 0.021", 18, 18.021f, false, true},
      {"drift of 0.021 downwards", 18, 17.979f, false, true},
      {"a write the view clamped", 20.5f, -1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomWorld w(200);
    // The maximum of 19.5 lies below the 20.5 written in the last row. The view then stands a
    // whole level from the requested value, which must not pass for a drift by the player.
    w.map.view->SetZoomRange(engine::ZoomRange{.minZoom = 1, .maxZoom = 19.5f});
    if (c.written >= 0) DialogueCameraDirector::EscribirZoom(c.written);
    // Set after the director's write, since the drift is measured from that write.
    if (c.playerZoom >= 0) w.map.view->SetZoom(c.playerZoom);
    if (c.finger) w.FingerDown();
    EXPECT_EQ(DialogueCameraDirector::ElJugadorTomoElZoom(), c.expected);
  }
  ZoomWorld w(200);
  w.map.view->SetZoomRange(engine::ZoomRange{.minZoom = 1, .maxZoom = 19.5f});
  DialogueCameraDirector::EscribirZoom(20.5f);
  // What is remembered is the zoom the view accepted, not the one requested.
  EXPECT_FLOAT_EQ(DialogueCameraDirector::UltimoZoomEscrito(), 19.5f);
}

TEST(DialogueCameraZoomTest, TheZoomAnimationGivesWayToThePlayerOnlyWhenAsked) {
  struct Case {
    bool ignorarJugador;
    bool fingerFirst;  // a finger already resting when it starts; else a pinch halfway
    bool reachesTarget;
  };
  for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, true},
                       Case{false, true, false}}) {
    SCOPED_TRACE(testing::Message() << "ignore " << c.ignorarJugador << ", finger first " << c.fingerFirst);
    ZoomWorld w(200);
    // Makes the view and the last written zoom agree, so that no earlier difference is taken for
    // the player's.
    DialogueCameraDirector::EscribirZoom(16);  // where the director last left it
    if (c.fingerFirst) w.FingerDown();
    engine::RoutineHandle h = w.director->StartRoutine(w.director->AnimarZoom(16, 18, c.ignorarJugador));
    float playerZoom = 16;
    w.map.world.StepFor(0.2);
    if (!c.fingerFirst) {
      // Proves the animation is under way before the pinch is simulated.
      ASSERT_GT(w.map.view->zoom(), 16.2f);
      // Half a level back is far beyond the 0.02 drift allowed.
      playerZoom = w.map.view->zoom() - 0.5f;
      w.map.view->SetZoom(playerZoom);
    }
    w.map.world.StepFor(0.2);
    EXPECT_EQ(h.IsRunning(), c.reachesTarget) << "0.45 s in all: not over yet, or over at the player's word";
    w.map.world.StepFor(0.1);
    EXPECT_FALSE(h.IsRunning());
    // When the player is ignored, the pinch is overwritten and the zoom lands on 18. Otherwise it
    // stays where the player left it: at the pinched value, or at 16 if a finger was down from the
    // start.
    EXPECT_FLOAT_EQ(w.map.view->zoom(), c.reachesTarget ? 18 : playerZoom);
  }
}

TEST(DialogueCameraZoomTest, TheHoldPullsTheZoomBackOnlyPastTwoHundredthsOnceTheApproachIsReady) {
  struct Case {
    const char* name;
    float drifted;
    bool ready;
    float expected;
  };
  const Case cases[] = {
      {"drift 0.03", 18.03f, true, 18},
      {"drift 0.015", 18.015f, true, 18.015f},
      {"before the approach is ready", 18.03f, false, 18.03f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomWorld w(200);
    // These three fields stand in for a dialogue in progress, as the disabled director does not
    // set them itself.
    w.director->focusActive = true;
    w.director->zoomObjetivoActivo = 18;
    w.director->zoomDialogoListo = c.ready;
    w.map.view->SetZoom(c.drifted);
    w.director->MantenerZoomDeDialogo();
    // A single call brings the zoom back the whole way, with no easing.
    EXPECT_FLOAT_EQ(w.map.view->zoom(), c.expected);
  }
}

TEST(DialogueCameraZoomTest, FramingTilesAreReadyWhenEachIsLoadedWithATextureOrFailedWithinTheClampedRadius) {
  ZoomWorld w;
  // Set before any tile is requested. The tile is a diagonal neighbour of the speaker's, so it
  // falls within even the smallest radius and each row includes a failed tile.
  w.server.SetTileRule(16, kX - 1, kY + 1, {.status = 404});
  ASSERT_TRUE(w.LoadAll());
  ASSERT_EQ(w.map.StatusOf(16, kX - 1, kY + 1), engine::TileStatus::Error);
  struct Case {
    const char* name;
    int radius;
    int bareDx;  // a loaded tile this many tiles east of the speaker's loses its texture; 0 none
    bool ready;
  };
  // The radius is held between 1 and 4. A bare tile at 1 therefore still counts for radius 0, and
  // for radius 7 one at 4 counts while one at 5 does not.
  const Case cases[] = {
      {"all loaded, one failed", 2, 0, true},
      {"a loaded tile without texture", 2, 2, false},
      {"radius 0 is taken as 1", 0, 1, false},
      {"radius 3 leaves 4 tiles out", 3, 4, true},
      {"radius 7 is taken as 4", 7, 4, false},
      {"and no further", 7, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::MapTile* bare = c.bareDx ? w.map.Tile(16, kX + c.bareDx, kY) : nullptr;
    if (c.bareDx) {
      ASSERT_TRUE(bare && bare->texture());
    }
    const auto texture = bare ? bare->texture() : nullptr;
    if (bare) bare->SetTexture(nullptr);
    w.director->radioTilesEncuadre = c.radius;
    EXPECT_EQ(w.director->TilesDelEncuadreListos(w.Speaker()), c.ready);
    // The rows share one world, so the texture goes back before the next row.
    if (bare) bare->SetTexture(texture);
  }
}

TEST(DialogueCameraZoomTest, LoadingTilesArePendingAndNotReady) {
  ZoomWorld w(600);
  // Stalled answers keep the requested tiles in the Loading state while they are counted.
  w.server.SetDefaultRule({.stall = true});
  const engine::TileManager& tm = w.map.view->tileManager();
  ASSERT_TRUE(w.map.world.StepUntil([&] { return tm.activeDownloads() > 0; }, 60));
  int loading = 0;
  for (const auto& t : tm.tiles()) loading += t->status() == engine::TileStatus::Loading;
  // Without this, the comparison below could pass as zero against zero.
  EXPECT_GT(loading, 0);
  EXPECT_EQ(DialogueCameraDirector::TilesPendientes(), loading);
  EXPECT_FALSE(w.director->TilesDelEncuadreListos(w.Speaker()));
  // Without a speaker the answer is whether anything at all is pending.
  EXPECT_FALSE(w.director->TilesDelEncuadreListos(nullptr));
}

TEST(DialogueCameraZoomTest, TheTileWaitEndsOnThreeReadyFramesInARowAfterThreeSecondsOrWhenTheFocusEnds) {
  ZoomWorld w;
  ASSERT_TRUE(w.LoadAll());
  w.director->focusActive = true;
  // A diagonal neighbour of the speaker's tile, inside the grid at any radius, so this one texture
  // decides whether the whole grid is ready.
  engine::MapTile* tile = w.map.Tile(16, kX + 1, kY - 1);
  ASSERT_TRUE(tile && tile->texture());
  const auto texture = tile->texture();
  const auto setReady = [&](bool ready) { tile->SetTexture(ready ? texture : nullptr); };
  const auto start = [&] { return w.director->StartRoutine(w.director->EsperarTilesDelNuevoZoom(w.Speaker())); };

  {
    SCOPED_TRACE("ready, ready, not ready, then three ready");
    // Starting the routine already makes its first check, before any world step.
    engine::RoutineHandle h = start();  // ready 1
    w.map.world.Step();                 // ready 2
    setReady(false);
    w.map.world.Step();  // the count starts again
    setReady(true);
    w.map.world.Step();  // 1
    w.map.world.Step();  // 2
    EXPECT_TRUE(h.IsRunning());
    w.map.world.Step();  // 3
    EXPECT_FALSE(h.IsRunning());
  }
  {
    SCOPED_TRACE("never ready: 3 s");
    // The texture stays off from here to the end, so neither of the later blocks can end by the
    // tiles becoming ready.
    setReady(false);
    engine::RoutineHandle h = start();
    w.map.world.StepFor(2.95);
    EXPECT_TRUE(h.IsRunning());
    w.map.world.StepFor(0.1);
    EXPECT_FALSE(h.IsRunning());
  }
  {
    SCOPED_TRACE("the focus ends");
    engine::RoutineHandle h = start();
    w.map.world.Step();
    w.director->focusActive = false;
    // Only two steps after the start, far short of 3 s, so the lost focus is what ends the wait.
    w.map.world.Step();
    EXPECT_FALSE(h.IsRunning());
    // Restored so that the next block can end only because its wait is 0.
    w.director->focusActive = true;
  }
  {
    SCOPED_TRACE("a wait of 0: none");
    w.director->esperaTilesTrasZoom = 0;
    // It is over as soon as it starts, with no world step, although the tile is still bare.
    EXPECT_FALSE(start().IsRunning());
  }
}

}  // namespace
}  // namespace kemu::test
