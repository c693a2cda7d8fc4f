// What others read of the dialogue camera: the input gate's framing flag, the
// map set-up's zoom lock and its orbit guard.
#include <gtest/gtest.h>

#include "engine/mapview/map_input_controller.h"
#include "game/map/map_input_gate.h"
#include "game/map/rumbal_map_setup.h"
#include "tests/game/dialogue/dialogue_camera_director_fixture.h"

namespace kemu {
namespace {

using test::DialogueCameraDirectorTest;

constexpr const char* kAvisoOrbita = "[RumbalMapSetup] La orbita de camara estaba apagada sin motivo";

TEST_F(DialogueCameraDirectorTest, TheInputGateSeesTheFramingWhileTheDirectorLives) {
  AddDirector();
  EXPECT_FALSE(MapInputGate::DialogoOAcercamiento());
  d->HandleDialogueStarted(host.dialogue);  // focused with no dialogue on the manager
  EXPECT_TRUE(MapInputGate::DialogoOAcercamiento());
  w.world.engine().Destroy(&d->gameObject());
  w.Step();
  EXPECT_FALSE(MapInputGate::DialogoOAcercamiento());
}
TEST_F(DialogueCameraDirectorTest, AZoomGestureIsRefusedOnlyWhileTheDialogueHoldsTheZoom) {
  RumbalMapSetup* setup = w.AddMapSetup();
  AddDirector();
  const auto gesto = [&] { return setup->OnValidateZoomGesture(engine::MapZoomSource::Gesture, 19.5f); };
  EXPECT_TRUE(gesto());
  Hablar(host);
  ASSERT_TRUE(d->ZoomBloqueadoPorDialogo());
  EXPECT_FALSE(gesto());
  EXPECT_NEAR(w.map->zoom(), 20, 1e-4f) << "a refused gesture leaves the zoom";
  Callar();
  EXPECT_TRUE(gesto()) << "the return gives way to the player";
  w.StepFor(1);

  d->normalizarZoomEnDialogo = false;
  Hablar(host);
  EXPECT_TRUE(d->EnDialogo());
  EXPECT_TRUE(gesto()) << "a dialogue that leaves the zoom alone does not lock it";
}

TEST_F(DialogueCameraDirectorTest, TheOrbitGuardLeavesTheHeldOrbitOffAndRepairsAnyOtherEveryFiveSecondsAtMost) {
  RumbalMapSetup* setup = w.AddMapSetup();
  ASSERT_TRUE(setup->MapReady());
  AddDirector();
  Hablar(host);
  w.StepFor(0.7);
  Callar();
  // The return: no dialogue runs, the director still holds the camera with the orbit off.
  int frames = 0;
  for (; d->ControlaLaCamara() && frames < 100; ++frames) {
    EXPECT_FALSE(w.orbit->enabled()) << "frame " << frames << " of the return";
    w.Step();
  }
  EXPECT_GT(frames, 30);
  EXPECT_TRUE(w.orbit->enabled()) << "handed back by the director";
  EXPECT_EQ(w.log.count(engine::LogLevel::Warning, kAvisoOrbita), 0);

  // Switched off by no one who holds the camera: on again the next frame, the warning at most every 5 s.
  const auto apagarYVer = [&] {
    w.orbit->SetEnabled(false);
    w.Step();
    EXPECT_TRUE(w.orbit->enabled());
  };
  apagarYVer();
  EXPECT_EQ(w.log.count(engine::LogLevel::Warning, kAvisoOrbita), 1);
  w.StepFor(4.5);
  apagarYVer();
  EXPECT_EQ(w.log.count(engine::LogLevel::Warning, kAvisoOrbita), 1);
  w.StepFor(0.6);
  apagarYVer();
  EXPECT_EQ(w.log.count(engine::LogLevel::Warning, kAvisoOrbita), 2);
}

}  // namespace
}  // namespace kemu
