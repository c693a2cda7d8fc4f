#include "engine/device/device_info.h"

#include "engine/base/log.h"
#include "engine/store/data_folder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <limits>

namespace engine {
namespace {

using kemu::test::ModeOf;
using kemu::test::TempFolder;
using kemu::test::WriteFile;

TEST(DeviceInfoTest, StartsAsAPortraitPhoneWithPlatformDefaults) {
  DeviceInfo device({.systemMemoryMB = 3000, .processorCount = 8});
  EXPECT_EQ(device.systemMemoryMB(), 3000);
  EXPECT_EQ(device.processorCount(), 8);
  EXPECT_EQ(device.screenWidth(), 1080);
  EXPECT_EQ(device.screenHeight(), 2340);
  EXPECT_EQ(device.safeArea(), (Rect{0, 0, 1080, 2340}));
  EXPECT_EQ(device.orientation(), ScreenOrientation::Portrait);
  EXPECT_TRUE(device.autorotation().portrait && device.autorotation().portraitUpsideDown &&
              device.autorotation().landscapeLeft && device.autorotation().landscapeRight);
  EXPECT_EQ(device.targetFrameRate(), -1);
  EXPECT_TRUE(device.quality().shadows);
  EXPECT_EQ(device.quality().globalTextureMipmapLimit, 0);
  EXPECT_FLOAT_EQ(device.quality().lodBias, 1.0f);
  EXPECT_FLOAT_EQ(device.quality().renderScale, 1.0f);
}

TEST(DeviceInfoTest, RamComesFromMemTotalInWholeMegabytes) {
  const struct {
    const char* meminfo;
    int expectedMB;
  } cases[] = {
      {"MemTotal:        3951212 kB\nMemFree: 1 kB\n", 3858},
      {"MemTotal:        1048575 kB\n", 1023},  // truncated, not rounded
      {"MemFree: 1 kB\n", 0},                   // unknown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meminfo);
    EXPECT_EQ(DeviceInfo::MemTotalMB(c.meminfo), c.expectedMB);
  }
  EXPECT_GT(DeviceInfo().systemMemoryMB(), 0);  // this machine's /proc/meminfo
}

TEST(DeviceInfoTest, SafeAreaFollowsTheScreenUntilSet) {
  DeviceInfo device({.systemMemoryMB = 0, .processorCount = 0});
  ASSERT_TRUE(device.SetScreenSize(720, 1600));
  EXPECT_EQ(device.safeArea(), (Rect{0, 0, 720, 1600}));
  device.SetSafeArea({0, 80, 720, 1440});
  device.SetScreenSize(1600, 720);
  EXPECT_EQ(device.safeArea(), (Rect{0, 80, 720, 1440}));

  LogCapture log;
  EXPECT_FALSE(device.SetScreenSize(0, 720));
  EXPECT_EQ(device.screenWidth(), 1600);
  EXPECT_EQ(log.count(LogLevel::Warning, "must be positive"), 1);
}

TEST(DeviceInfoTest, DesktopRunSetsDensityAndSafeAreaUnlessTheyAreUnusable) {
  EXPECT_FLOAT_EQ(DeviceInfo({.systemMemoryMB = 0, .processorCount = 0}).dotsPerInch(), 0) << "unknown by default";
  const DeviceInfo phone({.systemMemoryMB = 0, .processorCount = 0, .screenWidth = 720, .screenHeight = 1600,
                          .dotsPerInch = 320, .safeArea = Rect{0, 80, 720, 1440}});
  EXPECT_FLOAT_EQ(phone.dotsPerInch(), 320);
  EXPECT_EQ(phone.safeArea(), (Rect{0, 80, 720, 1440}));

  const struct {
    float dpi;
    Rect area;
  } refused[] = {
      {-1, {0, 0, 0, 1600}},                                // empty
      {std::numeric_limits<float>::quiet_NaN(), {0, 0, 721, 1600}},  // wider than the screen
      {std::numeric_limits<float>::infinity(), {-1, 0, 100, 100}},   // left of it
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.dpi);
    LogCapture log;
    DeviceInfo device({.systemMemoryMB = 0, .processorCount = 0, .screenWidth = 720, .screenHeight = 1600,
                       .dotsPerInch = c.dpi, .safeArea = c.area});
    EXPECT_FLOAT_EQ(device.dotsPerInch(), 0);
    EXPECT_EQ(device.safeArea(), (Rect{0, 0, 720, 1600})) << "the whole screen";
    EXPECT_EQ(log.count(LogLevel::Warning, "dpi refused"), 1);
    EXPECT_EQ(log.count(LogLevel::Warning, "Safe area refused"), 1);
  }
  DeviceInfo device({.systemMemoryMB = 0, .processorCount = 0, .dotsPerInch = 420});
  EXPECT_FALSE(device.SetDotsPerInch(-3));
  EXPECT_FLOAT_EQ(device.dotsPerInch(), 420) << "the old density stays";
}

TEST(DeviceInfoTest, IdentifierIsRandomAndStableAcrossRestarts) {
  TempFolder temp;
  DataFolder folder({temp / "data"});
  const std::string id = DeviceInfo({}, &folder).deviceUniqueIdentifier();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(DeviceInfo({}, &folder).deviceUniqueIdentifier(), id);
  EXPECT_EQ(ModeOf(temp / "data/device_id"), 0600);

  DataFolder other({temp / "other"});
  EXPECT_NE(DeviceInfo({}, &other).deviceUniqueIdentifier(), id);

  LogCapture log;
  WriteFile(temp / "data/device_id", "not an id");
  const std::string replaced = DeviceInfo({}, &folder).deviceUniqueIdentifier();
  EXPECT_EQ(replaced.size(), 32u);
  EXPECT_EQ(log.count(LogLevel::Warning, "malformed"), 1);
  EXPECT_EQ(DeviceInfo({}, &folder).deviceUniqueIdentifier(), replaced);
}

TEST(DeviceInfoTest, FacadeWithoutInfoAnswersFreshDefaults) {
  LogCapture log;
  Device::Use(nullptr);
  Device::Get().SetTargetFrameRate(30);
  EXPECT_EQ(Device::Get().targetFrameRate(), -1);  // nothing written there is kept
  EXPECT_EQ(log.count(LogLevel::Error, "No device information is installed"), 1);

  DeviceInfo device({.systemMemoryMB = 2048, .processorCount = 4});
  Device::Use(&device);
  Device::Get().SetTargetFrameRate(30);
  Device::Get().quality().shadows = false;
  EXPECT_EQ(device.targetFrameRate(), 30);
  EXPECT_FALSE(device.quality().shadows);
  Device::Use(nullptr);
}

}  // namespace
}  // namespace engine
