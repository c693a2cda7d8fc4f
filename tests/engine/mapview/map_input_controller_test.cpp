// Pinch, wheel and double-tap zoom through the input hooks, with validation.

#include <gtest/gtest.h>

#include "engine/mapview/map_input_access.h"
#include "engine/mapview/map_input_controller.h"
#include "engine/mapview/map_input_hooks.h"
#include "engine/mapview/map_view.h"
#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

using engine::MapZoomSource;
using engine::Vector2;

// Feeds the controller made-up touches and wheel turns and records each zoom it asks permission
// for. The callbacks capture `this`, so a fixture must stay where it was built and must not be
// copied or moved.
struct InputFixture {
  InputFixture() {
    engine::MapInputAccess::SetRawSource([this] { return raw; });
    // The hooks a touch filter would install: it decides how many fingers the map sees.
    engine::MapInputHooks::SetTouchCount(this, [this] { return hookCount; });
    auto* obj = world.engine().CreateObject("Map");
    view = obj->AddComponent<engine::MapView>();
    input = obj->AddComponent<engine::MapInputController>();
    view->SetZoom(19.5f);
    view->SetCenter(7.42, 43.73);
    input->OnValidateZoom = [this](MapZoomSource s, float z) {
      // Recorded before it is judged, so tests can also see the zooms that were refused.
      asked.emplace_back(s, z);
      return z >= minZoom && z <= maxZoom;
    };
  }
  // Sets the raw touches and the hooked finger count to agree, then runs one frame. An empty list
  // lifts all fingers.
  void Fingers(std::vector<Vector2> at) {
    raw.touches = at;
    hookCount = static_cast<int>(at.size());
    world.Step();
  }

  TestWorld world;
  engine::MapRawInput raw;
  int hookCount = 0;
  engine::MapView* view = nullptr;
  engine::MapInputController* input = nullptr;
  std::vector<std::pair<MapZoomSource, float>> asked;
  float minZoom = 19, maxZoom = 20;
};

TEST(MapInputControllerTest, PinchZoomsByTheLogOfTheSpreadAfterValidation) {
  InputFixture f;
  f.Fingers({{100, 100}, {200, 100}});
  // log2(141.42 / 100) is just under 0.5, so the zoom asked for is a shade below 20 and passes the
  // upper limit.
  f.Fingers({{100, 100}, {241.42f, 100}});  // spread x 1.4142: half a level in
  EXPECT_NEAR(f.view->zoom(), 20.0f, 1e-3);
  ASSERT_FALSE(f.asked.empty());
  EXPECT_EQ(f.asked.back().first, MapZoomSource::Gesture);
}

TEST(MapInputControllerTest, RefusedPinchMovesNothing) {
  InputFixture f;
  const engine::GeoPoint before = f.view->center();
  f.Fingers({{100, 100}, {200, 100}});
  // log2(0.7) is about -0.515, which takes 19.5 to 18.985, below the minimum of 19.
  f.Fingers({{90, 80}, {160, 80}});  // spread x 0.7 and the midpoint moves: zoom 18.99
  // The spread stays at 70 while the midpoint moves again, so a refused pinch must not carry on as
  // a drag.
  f.Fingers({{80, 60}, {150, 60}});
  EXPECT_FLOAT_EQ(f.view->zoom(), 19.5f);
  EXPECT_EQ(f.view->center(), before);
  ASSERT_FALSE(f.asked.empty());
  EXPECT_LT(f.asked.back().second, 19.0f);
}

TEST(MapInputControllerTest, HookedTouchCountHidesAGhostFingerFromThePinch) {
  InputFixture f;
  f.raw.touches = {{100, 100}, {200, 100}};
  // Set by hand instead of through Fingers, which would make both counts equal. The spread then
  // doubles, a whole zoom level if the pinch were seen, but the validator must not even be asked.
  f.hookCount = 1;  // the filter says the second touch is a ghost
  f.world.Step();
  f.raw.touches = {{100, 100}, {300, 100}};
  f.world.Step();
  EXPECT_FLOAT_EQ(f.view->zoom(), 19.5f);
  EXPECT_TRUE(f.asked.empty());
}

TEST(MapInputControllerTest, WheelAndDoubleTapAskWithTheirSourceAndSwitchesHold) {
  InputFixture f;
  f.raw.wheelDelta = 1;
  f.world.Step();
  // The raw state is read again in later frames, so a delta left at 1 would zoom once more.
  f.raw.wheelDelta = 0;
  EXPECT_FLOAT_EQ(f.view->zoom(), 19.75f);
  ASSERT_EQ(f.asked.size(), 1u);
  EXPECT_EQ(f.asked[0].first, MapZoomSource::Wheel);

  // A double tap adds one level, so starting at 19 ends at 20, the highest zoom the validator
  // accepts.
  f.view->SetZoom(19.0f);
  for (int tap = 0; tap < 2; ++tap) {
    f.Fingers({{50, 50}});
    f.Fingers({});
  }
  EXPECT_FLOAT_EQ(f.view->zoom(), 20.0f);
  EXPECT_EQ(f.asked.back().first, MapZoomSource::DoubleTap);

  f.view->SetZoom(19.0f);
  f.input->zoomInOnDoubleTap = false;
  for (int tap = 0; tap < 2; ++tap) {
    f.Fingers({{50, 50}});
    f.Fingers({});
  }
  f.input->allowZoom = false;
  f.raw.wheelDelta = 1;
  f.world.Step();
  // One check covers both switches, since either the taps or the wheel would have moved the zoom
  // away from 19.
  EXPECT_FLOAT_EQ(f.view->zoom(), 19.0f);
}

TEST(MapInputControllerTest, DragMovesTheCentreOnlyWhenAllowed) {
  InputFixture f;
  const engine::GeoPoint start = f.view->center();
  f.input->allowUserControl = false;
  f.Fingers({{100, 100}});
  f.Fingers({{160, 100}});
  EXPECT_EQ(f.view->center(), start);
  // Control comes back while the finger is still down, so the next move of 60 pixels drags the
  // map. Its y never changes, which is why the latitude must stay exactly the same.
  f.input->allowUserControl = true;
  f.Fingers({{220, 100}});
  EXPECT_LT(f.view->center().lon, start.lon);  // dragged right: the map moves west under the finger
  EXPECT_DOUBLE_EQ(f.view->center().lat, start.lat);
}

}  // namespace
}  // namespace kemu::test
