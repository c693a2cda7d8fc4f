/*
 * Checks the device settings that booting leaves behind: frame rate and quality by amount of
 * memory, and the screen orientation lock. The tier test builds a fresh world for each simulated
 * device and reads the result from DeviceInfo, while the orientation test switches the lock by
 * hand after the boot and listens to its event.
 */
#include "game/core/mobile_performance_bootstrap.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/log.h"
#include "game/core/screen_orientation_lock.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

using test::CoreWorld;
using test::CoreWorldOptions;

// The settings the boot applies by device, through the real start hooks.
TEST(MobilePerformanceBootstrapTest, InitByDeviceTier) {
  struct Case {
    int ram, cores, fps;
    bool reduced;
  };
  // The two limits are separate: 4000 MB still gets the reduced quality but already runs at 60
  // fps, while 3000 MB gets both reductions. The core count stays at 8, so only memory decides
  // between these cases.
  for (const Case c :
       {Case{3000, 8, 30, true}, Case{4000, 8, 60, true}, Case{6000, 8, 60, false}, Case{16000, 8, 60, false}}) {
    SCOPED_TRACE(c.ram);
    CoreWorldOptions o;
    o.world.systemMemoryMB = c.ram;
    o.world.processorCount = c.cores;
    // The capture has to exist before Boot, because the lines counted below are logged during it.
    engine::LogCapture log;
    CoreWorld w(o);
    w.Boot();
    const engine::DeviceInfo& d = w.engine().device();
    EXPECT_EQ(d.targetFrameRate(), c.fps);
    EXPECT_EQ(d.quality().shadows, !c.reduced);
    EXPECT_EQ(d.quality().globalTextureMipmapLimit, c.reduced ? 1 : 0);
    EXPECT_EQ(d.quality().particleRaycastBudget, c.reduced ? 64 : 4096);
    EXPECT_FLOAT_EQ(d.quality().lodBias, c.reduced ? 0.7f : 1.0f);
    EXPECT_EQ(log.countContaining("Dispositivo de gama baja/media-baja detectado (" + std::to_string(c.ram) +
                                  "MB RAM). Aplicando ajustes"),
              c.reduced ? 1 : 0);
    // Either tier logs exactly one tagged line, so a full-quality device is reported too.
    EXPECT_EQ(log.countContaining("[MobilePerformanceBootstrap]"), 1);
  }
}

TEST(ScreenOrientationLockTest, LocksAndRaisesTheAppliedOrientation) {
  CoreWorld w;
  w.Boot();
  engine::DeviceInfo& d = w.engine().device();
  EXPECT_EQ(d.orientation(), engine::ScreenOrientation::Portrait);
  EXPECT_FALSE(d.autorotation().landscapeLeft) << "the boot locks portrait";
  std::vector<engine::ScreenOrientation> applied;
  // Subscribing after the boot keeps the boot's own portrait lock out of the list.
  ScreenOrientationLock::OnOrientationApplied().Subscribe([&](engine::ScreenOrientation o) { applied.push_back(o); });
  ScreenOrientationLock::LockLandscape();
  EXPECT_EQ(d.orientation(), engine::ScreenOrientation::LandscapeLeft);
  EXPECT_FALSE(d.autorotation().portrait);
  EXPECT_FALSE(d.autorotation().portraitUpsideDown);
  EXPECT_TRUE(d.autorotation().landscapeLeft);
  EXPECT_TRUE(d.autorotation().landscapeRight);
  ScreenOrientationLock::LockPortrait();
  EXPECT_TRUE(d.autorotation().portrait);
  EXPECT_FALSE(d.autorotation().portraitUpsideDown);
  EXPECT_FALSE(d.autorotation().landscapeRight);
  // One event per lock call, in call order. Landscape is reported as LandscapeLeft even though
  // autorotation allows both landscape sides.
  EXPECT_EQ(applied, (std::vector{engine::ScreenOrientation::LandscapeLeft, engine::ScreenOrientation::Portrait}));
}

}  // namespace
}  // namespace kemu
