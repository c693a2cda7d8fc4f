/*
 * Checks the running score of a minigame and the best score kept for each player and context.
 * SetContext builds the storage key from the signed-in id and the context name, loads the best and
 * moves over a value from the older key. Add then changes the current score, raises the best when
 * it is passed and saves it. The key depends on the player, so the tests sign in before
 * SetContext. Reset ends a run but keeps the best, while Reiniciar drops everything, listeners
 * included.
 */
#include "game/minigames/minigame_session_score.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/preference_store.h"
#include "game/accounts/kemu_session_store.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using engine::Prefs;
using S = MinigameSessionScore;

// Subscribes before the test body runs, so `events` also holds the notification that SetContext
// sends.
struct MinigameSessionScoreTest : ::testing::Test {
  test::TestWorld w;
  std::vector<int> events;
  void SetUp() override {
    S::OnChanged().Subscribe([this](int current) { events.push_back(current); });
  }
  static void SignIn(int id) { KemuSessionStore::SaveSession("tok", 3600, id, "Ana", "ana@example.org"); }
  // True when no preference write is still waiting to be saved.
  static bool Saved() { return !Prefs::Current()->dirty(); }
};

// The older device-wide key moves to the first signed-in player who opens the
// minigame, never over a value of their own, and never to nobody.
TEST_F(MinigameSessionScoreTest, SetContextMigratesTheOlderKeyOnce) {
  struct Case {
    const char* what;
    int player;                   // 0 = nobody signed in
    std::optional<int> legacy;    // under "kemu.mejorpuntaje.bottle.cantina"
    std::optional<int> perPlayer; // under the player's key
    int best;
    bool legacyRemains;
  };
  // In the second row the player's own 12 stays although the older 40 is higher, and the older key
  // is still removed. With nobody signed in the older value is neither read nor deleted, so a
  // later player can inherit it.
  const Case cases[] = {
      {"inherited", 7, 40, std::nullopt, 40, false},
      {"own value kept", 7, 40, 12, 12, false},
      {"no older key", 7, std::nullopt, 12, 12, false},
      {"nobody signed in", 0, 40, std::nullopt, 0, true},
      {"nobody, own id-0 value", 0, 40, 5, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prefs::DeleteAll();
    KemuSessionStore::ClearSession();
    if (c.player > 0) SignIn(c.player);
    const std::string own = "kemu.mejorpuntaje.u" + std::to_string(c.player) + ".bottle.cantina";
    if (c.legacy) Prefs::SetInt("kemu.mejorpuntaje.bottle.cantina", *c.legacy);
    if (c.perPlayer) Prefs::SetInt(own, *c.perPlayer);
    // Saved before SetContext, so the final Saved() check speaks only of what SetContext itself
    // wrote.
    Prefs::Save();

    S::SetContext("bottle.cantina");
    EXPECT_EQ(S::Best(), c.best);
    EXPECT_EQ(Prefs::HasKey("kemu.mejorpuntaje.bottle.cantina"), c.legacyRemains);
    if (c.player > 0 && c.legacy) {
      EXPECT_EQ(Prefs::GetInt(own, -1), c.best);
    }
    EXPECT_TRUE(Saved());
  }
}

TEST_F(MinigameSessionScoreTest, AddRaisesTheBestAndSavesItUnderThePlayersKey) {
  SignIn(7);
  Prefs::SetInt("kemu.mejorpuntaje.u7.juego_contar.nubaro", 10);
  S::SetContext("juego_contar.nubaro");
  EXPECT_EQ(events, (std::vector<int>{0})) << "SetContext tells listeners of the loaded best";
  EXPECT_EQ(S::Best(), 10);

  struct Step {
    int points, current, best;
    bool event;
  };
  // From a stored best of 10: 6 stays below it, adding 0 sends no event, 8 more gives 14 and a new
  // best, and -5 lowers only the current score to 9.
  const Step steps[] = {{6, 6, 10, true}, {0, 6, 10, false}, {8, 14, 14, true}, {-5, 9, 14, true}};
  // Starts at 1 for the event SetContext already sent.
  std::size_t expectedEvents = 1;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.points);
    S::Add(s.points);
    EXPECT_EQ(S::Current(), s.current);
    EXPECT_EQ(S::Best(), s.best) << "the best never falls within a context";
    if (s.event) ++expectedEvents;
    // Stops the test on a wrong count, as events.back() would then belong to another step.
    ASSERT_EQ(events.size(), expectedEvents);
    if (s.event) {
      EXPECT_EQ(events.back(), s.current);
    }
  }
  EXPECT_EQ(Prefs::GetInt("kemu.mejorpuntaje.u7.juego_contar.nubaro"), 14);
  EXPECT_TRUE(Saved());

  S::Reset();
  EXPECT_EQ(S::Current(), 0);
  EXPECT_EQ(S::Best(), 14) << "the chrome still shows the best after a reset";
  EXPECT_EQ(events.back(), 0);
}

// Both values are updated before the event goes out, so a listener may read them instead of using
// its argument.
TEST_F(MinigameSessionScoreTest, ListenersSeeTheNewValuesWhenCalled) {
  S::SetContext("puzzle");
  std::vector<std::pair<int, int>> seen;
  S::OnChanged().Subscribe([&](int) { seen.emplace_back(S::Current(), S::Best()); });
  S::Add(3);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 3}}));
}

TEST_F(MinigameSessionScoreTest, NobodySignedInSharesTheKeyOfIdZero) {
  S::SetContext("puzzle");
  S::Add(25);
  EXPECT_EQ(Prefs::GetInt("kemu.mejorpuntaje.u0.puzzle"), 25);
}

// An empty key is no context: the best restarts at 0 and is kept in memory only.
TEST_F(MinigameSessionScoreTest, EmptyContextKeepsTheBestInMemoryOnly) {
  Prefs::SetInt("kemu.mejorpuntaje.u0.", 99);  // what an empty context would read by mistake
  S::SetContext("puzzle");
  // Gives the best a value other than 0, so the switch to no context has something to drop.
  S::Add(30);
  S::SetContext("");
  EXPECT_EQ(S::Context(), std::nullopt);
  EXPECT_EQ(S::Best(), 0);
  S::Reset();
  S::Add(4);
  EXPECT_EQ(S::Best(), 4);
  // The planted 99 was neither loaded nor overwritten, and the 30 of the real context is also
  // intact.
  EXPECT_EQ(Prefs::GetInt("kemu.mejorpuntaje.u0."), 99);
  EXPECT_EQ(Prefs::GetInt("kemu.mejorpuntaje.u0.puzzle"), 30);
}

// Signed overflow is undefined in C++, so Add has to stop at the limit before it adds. Both ends
// are tried, with a Reset between them.
TEST_F(MinigameSessionScoreTest, ScoreStopsAtTheIntLimitsInsteadOfWrapping) {
  S::Add(std::numeric_limits<int>::max());
  S::Add(1);
  EXPECT_EQ(S::Current(), std::numeric_limits<int>::max());
  S::Reset();
  S::Add(std::numeric_limits<int>::min());
  S::Add(-1);
  EXPECT_EQ(S::Current(), std::numeric_limits<int>::min());
}

// Unlike Reset, this also forgets the best, the context and the listeners.
TEST_F(MinigameSessionScoreTest, ReiniciarEmptiesEverythingAndDropsListeners) {
  S::SetContext("puzzle");
  S::Add(8);
  S::Reiniciar();
  EXPECT_EQ(S::Current(), 0);
  EXPECT_EQ(S::Best(), 0);
  EXPECT_EQ(S::Context(), std::nullopt);
  EXPECT_TRUE(S::OnChanged().Empty());
}

}  // namespace
}  // namespace kemu
