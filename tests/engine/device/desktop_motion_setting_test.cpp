#include "engine/device/desktop_motion_setting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/device/device_info.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

TEST(SystemMotionTest, FixedAnswersAndEveryReadCounted) {
  const struct {
    SystemMotion motion;
    std::optional<bool> expected;
  } cases[] = {{SystemMotion::Reduce, true}, {SystemMotion::Full, false}, {SystemMotion::Unreadable, std::nullopt}};
  for (const auto& c : cases) {
    DeviceInfo device({.systemMemoryMB = 1, .processorCount = 1, .motion = c.motion});
    EXPECT_EQ(device.ReadSystemReducesMotion(), c.expected);
    EXPECT_EQ(device.ReadSystemReducesMotion(), c.expected);
    EXPECT_EQ(device.systemMotionReads(), 2);
  }
}

TEST(SystemMotionTest, ThisDesktopAnswersOrSaysNothingWithoutAborting) {
  DeviceInfo device({.systemMemoryMB = 1, .processorCount = 1, .motion = SystemMotion::Desktop});
  const std::optional<bool> answer = device.ReadSystemReducesMotion();
  EXPECT_EQ(answer, ReadDesktopReducesMotion()) << "the device reads the desktop";
  EXPECT_EQ(device.systemMotionReads(), 1);
}

#ifdef KEMU_TEST_GSETTINGS_DIR

// Exit codes of the child process that reads the desktop.
constexpr int kNothing = 10, kFull = 11, kReduce = 12;

// GIO caches its schema sources on first use, so each case reads them in a
// process of its own, started afresh (the "threadsafe" death-test style runs
// the test binary again) with only the schemas given here in sight and the
// memory backend, which answers each key's default.
[[noreturn]] void ReadWithSchemasIn(const std::string& schemaDir, const std::string& emptyDir) {
  setenv("GSETTINGS_SCHEMA_DIR", schemaDir.c_str(), 1);
  setenv("XDG_DATA_DIRS", emptyDir.c_str(), 1);
  setenv("XDG_DATA_HOME", emptyDir.c_str(), 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  const std::optional<bool> answer = ReadDesktopReducesMotion();
  std::exit(!answer ? kNothing : *answer ? kReduce : kFull);
}

TEST(SystemMotionTest, DesktopSchemaDecidesTheAnswer) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const kemu::test::TempFolder empty;
  const std::string compiled = KEMU_TEST_GSETTINGS_DIR;
  const struct {
    std::string dir;
    int expected;
  } cases[] = {
      {compiled + "/off", kReduce},   // animations off
      {compiled + "/on", kFull},      // animations on
      {compiled + "/text", kNothing}, // the key is not a boolean
      {compiled + "/nokey", kNothing},
      {empty.path(), kNothing},       // no schema at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EXIT(ReadWithSchemasIn(c.dir, empty.path()), testing::ExitedWithCode(c.expected), "");
  }
  GTEST_FLAG_SET(death_test_style, style);  // later death tests keep the style they were given
}

#endif

}  // namespace
}  // namespace engine
