/*
 * Checks how reduced motion is decided and saved, and how the smallest touch area is worked out in
 * pixels. A stored 1 or 2 settles the question of motion; with any other value, or none, the
 * system setting decides, and its reading is cached for five seconds. Choosing a value saves the
 * preferences and raises OnCambio, but only if the stored value changes. The tests set the device
 * facts through the world options or directly on the device.
 */
#include "game/core/kemu_accessibility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/device/device_info.h"
#include "engine/store/preference_store.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using engine::Prefs;
using engine::SystemMotion;
using test::TestWorld;
using test::TestWorldOptions;

TestWorldOptions WithSystem(SystemMotion motion) {
  TestWorldOptions o;
  o.systemMotion = motion;
  return o;
}

TEST(KemuAccessibilityTest, StoredChoiceOrTheSystemDecidesReducedMotion) {
  const struct {
    std::optional<int> stored;  // nothing: a fresh install
    SystemMotion system;
    // reduce is the effective answer, chosen tells whether the player asked for it. With nothing
    // stored and a system that wants less motion, they are true and false.
    bool reduce, chosen;
  } cases[] = {
      {std::nullopt, SystemMotion::Reduce, true, false},  {std::nullopt, SystemMotion::Full, false, false},
      {std::nullopt, SystemMotion::Unreadable, false, false}, {0, SystemMotion::Reduce, true, false},
      {7, SystemMotion::Reduce, true, false},  // an unknown value follows the system too
      {1, SystemMotion::Full, true, true},     {2, SystemMotion::Reduce, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << c.stored.value_or(-1) << " system " << static_cast<int>(c.system));
    TestWorld w(WithSystem(c.system));
    // Written straight to the preferences, because the setter stores only 1 or 2 and could not
    // produce the 0 and 7 of the table.
    if (c.stored) Prefs::SetInt(KemuAccessibility::kClaveMovimiento, *c.stored);
    EXPECT_EQ(KemuAccessibility::ReducirMovimiento(), c.reduce);
    EXPECT_EQ(KemuAccessibility::ReducirMovimientoElegido(), c.chosen);
  }
}

TEST(KemuAccessibilityTest, ChoosingStoresOneOrTwoSavesAndRaisesOnce) {
  const test::TempFolder device;
  TestWorldOptions options = WithSystem(SystemMotion::Reduce);
  // Both worlds below share this folder, so the second one starts from the file the first one
  // left.
  options.dataPath = device.path();
  const std::filesystem::path file = std::filesystem::path(device.path()) / "prefs.json";
  {
    TestWorld w(options);
    ASSERT_FALSE(std::filesystem::exists(file));
    int cambios = 0;
    KemuAccessibility::OnCambio().Subscribe([&] { ++cambios; });
    KemuAccessibility::SetReducirMovimiento(true);  // the system says the same, yet the choice is stored
    EXPECT_EQ(Prefs::GetInt(KemuAccessibility::kClaveMovimiento), 1);
    EXPECT_EQ(cambios, 1);
    // remove gives true only if the file was there, which proves the save. With the file gone, any
    // further write would make it appear again.
    ASSERT_TRUE(std::filesystem::remove(file)) << "saved after the write";
    KemuAccessibility::SetReducirMovimiento(true);
    EXPECT_EQ(cambios, 1);
    EXPECT_FALSE(std::filesystem::exists(file)) << "an unchanged value writes nothing";

    KemuAccessibility::SetReducirMovimiento(false);
    EXPECT_EQ(Prefs::GetInt(KemuAccessibility::kClaveMovimiento), 2);
    EXPECT_EQ(cambios, 2);
    EXPECT_FALSE(KemuAccessibility::ReducirMovimiento()) << "the system no longer counts";
  }
  // The file was deleted after the first save, so the 2 found here can only come from the second
  // choice.
  TestWorld restarted(options);
  EXPECT_EQ(Prefs::GetInt(KemuAccessibility::kClaveMovimiento), 2);
  EXPECT_FALSE(KemuAccessibility::ReducirMovimiento());
}

TEST(KemuAccessibilityTest, SystemIsReadAtMostOnceEveryFiveSecondsFailuresIncluded) {
  TestWorld w(WithSystem(SystemMotion::Unreadable));
  engine::DeviceInfo& device = engine::Device::Get();
  // The first read: it fails, counts as "no reduction" and starts the five seconds.
  EXPECT_FALSE(KemuAccessibility::SistemaPideReducirMovimiento());
  device.SetSystemMotion(SystemMotion::Reduce);
  w.Step(4.5);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(KemuAccessibility::ReducirMovimiento()) << "the failed read is cached";
  EXPECT_EQ(device.systemMotionReads(), 1);
  // 4.5 + 0.5 brings the age to exactly five seconds, at which point the cached answer is no
  // longer used.
  w.Step(0.5);
  EXPECT_TRUE(KemuAccessibility::SistemaPideReducirMovimiento());
  EXPECT_EQ(device.systemMotionReads(), 2);
  device.SetSystemMotion(SystemMotion::Full);
  w.Step(4.5);
  // The second read was made at 5 s, so its answer still holds at 9.5 s although the system has
  // changed; at 10 s it is read again.
  EXPECT_TRUE(KemuAccessibility::ReducirMovimiento());
  w.Step(0.5);
  EXPECT_FALSE(KemuAccessibility::ReducirMovimiento());
  EXPECT_EQ(device.systemMotionReads(), 3);
}

TEST(KemuAccessibilityTest, TheMinimumTouchSizeFollowsTheScreenDensity) {
  const struct {
    // The scale is the density over 160 and the minimum is 48 times that: 420 / 160 = 2.625, and
    // 2.625 * 48 = 126. A density of 0 means unknown and gives the same result as 420.
    float dpi, pxPorDp, minimoPx;
  } cases[] = {{0, 2.625f, 126}, {160, 1, 48}, {420, 2.625f, 126}, {640, 4, 192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    TestWorld w;
    ASSERT_TRUE(w.engine().device().SetDotsPerInch(c.dpi));
    EXPECT_FLOAT_EQ(KemuAccessibility::PixelsPorDp(), c.pxPorDp);
    EXPECT_FLOAT_EQ(KemuAccessibility::AreaTactilMinimaPx(), c.minimoPx);
  }
}

}  // namespace
}  // namespace kemu
