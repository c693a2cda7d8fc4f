#include "game/routes/route_manager.h"

#include <gtest/gtest.h>

#include "engine/store/preference_store.h"
#include "game/accounts/kemu_session_store.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

TEST(RouteManagerTest, TheSavedGuideKeyIsScopedToTheSignedInPlayer) {
  test::TestWorld world;
  EXPECT_EQ(RouteManager::ClaveGuiaActiva(), "RM_GuiaActiva_u0") << "nobody signed in";
  const struct {
    std::int32_t id;
    const char* key;
  } cases[] = {{42, "RM_GuiaActiva_u42"}, {0, "RM_GuiaActiva_u0"}, {-3, "RM_GuiaActiva_u0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    engine::Prefs::SetInt(KemuSessionStore::IdJugadorKey, c.id);
    EXPECT_EQ(RouteManager::ClaveGuiaActiva(), c.key);
  }
}

TEST(RouteManagerTest, BorrarGuiaGuardadaDeletesOnlyThatKeyAndSaves) {
  test::TestWorld world;
  engine::Prefs::SetInt(KemuSessionStore::IdJugadorKey, -3);
  engine::Prefs::SetString("RM_GuiaActiva_u0", "centro|2027-01-15T08:00:00.0000000Z");
  engine::Prefs::SetString("RM_GuiaActiva_u3", "centro|2027-01-15T08:00:00.0000000Z");
  RouteManager::BorrarGuiaGuardada();
  EXPECT_FALSE(engine::Prefs::HasKey("RM_GuiaActiva_u0"));
  EXPECT_TRUE(engine::Prefs::HasKey("RM_GuiaActiva_u3"));
  const std::string file = test::ReadFile(world.dataPath() + "/prefs.json");
  EXPECT_NE(file.find("RM_GuiaActiva_u3"), std::string::npos) << "saved";
  EXPECT_EQ(file.find("RM_GuiaActiva_u0"), std::string::npos);
}

}  // namespace
}  // namespace kemu
