/*
 * Checks the static backend settings: which origins SetOrigen takes, how it rewrites one it
 * accepts, and that ApiRoot follows the origin. SetOrigen answers with an empty string on success
 * and with some text on a refusal. The settings outlive a single call, so each test builds a
 * TestWorld first to start from the defaults.
 */
#include "game/accounts/kemu_backend_settings.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace kemu {
namespace {

TEST(KemuBackendSettingsTest, OriginTakesOnlyHttpsHostAndPortAndARefusalKeepsTheOld) {
  test::TestWorld world;
  EXPECT_EQ(KemuBackendSettings::Origen(), "https://api.kemu.example");
  EXPECT_EQ(KemuBackendSettings::ApiRoot(), "https://api.kemu.example/api");
  EXPECT_EQ(KemuBackendSettings::CaFile(), "");

  EXPECT_EQ(KemuBackendSettings::SetOrigen("HTTPS://Staging.Kemu.example:8443/"), "");
  EXPECT_EQ(KemuBackendSettings::Origen(), "https://staging.kemu.example:8443") << "one spelling, no final '/'";
  EXPECT_EQ(KemuBackendSettings::ApiRoot(), "https://staging.kemu.example:8443/api");

  // The origin set above is expected after each refusal, so a check that ran after storing would
  // show at the entry named in the trace. Port 65536 is one past the highest port, 65535, which is
  // accepted below.
  for (const char* bad :
       {"http://api.kemu.example", "https://api.kemu.example/api", "https://api.kemu.example//", "https://:443",
        "https://h:", "https://h:65536", "https://a@h", "https://h#x", "ftp://h", "https://[::1]:443", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(KemuBackendSettings::SetOrigen(bad), "");
    EXPECT_EQ(KemuBackendSettings::Origen(), "https://staging.kemu.example:8443");
  }
  EXPECT_EQ(KemuBackendSettings::SetOrigen("https://127.0.0.1:1"), "");
  EXPECT_EQ(KemuBackendSettings::SetOrigen("https://localhost:65535"), "");
}

TEST(KemuBackendSettingsTest, AFreshWorldStartsFromTheDefaults) {
  {
    // The inner scope ends this world before the second is built, so the changed values have a
    // chance to leak.
    test::TestWorld first;
    ASSERT_EQ(KemuBackendSettings::SetOrigen("https://elsewhere.example"), "");
    KemuBackendSettings::SetCaFile("/tmp/ca.pem");
  }
  test::TestWorld second;
  EXPECT_EQ(KemuBackendSettings::Origen(), "https://api.kemu.example");
  EXPECT_EQ(KemuBackendSettings::CaFile(), "");
}

}  // namespace
}  // namespace kemu
