#include "game/accounts/kemu_session_store.h"

#include <gtest/gtest.h>

#include "engine/store/preference_store.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

TEST(KemuSessionStoreTest, IdJugadorIsTheStoredIdOrZero) {
  kemu::test::TestWorld world;
  EXPECT_EQ(KemuSessionStore::IdJugador(), 0) << "nobody signed in";
  engine::Prefs::SetString(KemuSessionStore::IdJugadorKey, "42");
  EXPECT_EQ(KemuSessionStore::IdJugador(), 0) << "a value of another type is no id";
  engine::Prefs::SetInt("kemu_session_id_jugador", 42);
  EXPECT_EQ(KemuSessionStore::IdJugador(), 42);
  ASSERT_TRUE(engine::Prefs::Save());

  kemu::test::TestWorld restarted({.dataPath = world.dataPath()});
  EXPECT_EQ(KemuSessionStore::IdJugador(), 42) << "the id survives a restart";
}

}  // namespace
}  // namespace kemu
