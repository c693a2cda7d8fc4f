/*
 * Checks the running score: how points and direct sets move the total, when listeners are told,
 * and whether the last change counted as play. The fixture starts at 10 and records each announced
 * total, so the list shows both the values and the calls that stayed silent.
 */
#include "game/core/score_system.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/base/log.h"

namespace kemu {
namespace {

struct ScoreSystemTest : ::testing::Test {
  ScoreSystem score{10};
  std::vector<int> heard;
  void SetUp() override {
    score.OnScoreChanged.Subscribe([this](int total) { heard.push_back(total); });
  }
};

TEST_F(ScoreSystemTest, AddPointsMovesTheTotalAndTellsWhetherItWasPlay) {
  score.AddPoints(5);
  EXPECT_EQ(score.TotalScore(), 15);
  EXPECT_TRUE(score.UltimoCambioFueJugando());
  score.AddPoints(0);
  EXPECT_TRUE(score.UltimoCambioFueJugando()) << "0 changes nothing, the flag included";
  score.AddPoints(-20);
  EXPECT_EQ(score.TotalScore(), -5) << "no floor";
  EXPECT_FALSE(score.UltimoCambioFueJugando());
  // Three calls but two entries: 10 + 5 = 15, the zero is silent, and 15 - 20 = -5.
  EXPECT_EQ(heard, (std::vector<int>{15, -5}));
}

TEST_F(ScoreSystemTest, SetTotalChangesOnlyADifferentTotalAndIsNeverPlay) {
  score.AddPoints(5);
  score.SetTotal(15);
  EXPECT_TRUE(score.UltimoCambioFueJugando()) << "an equal total does nothing";
  score.SetTotal(120);
  EXPECT_EQ(score.TotalScore(), 120);
  EXPECT_FALSE(score.UltimoCambioFueJugando());
  EXPECT_EQ(heard, (std::vector<int>{15, 120}));
}

TEST_F(ScoreSystemTest, TheTotalStopsAtTheEndsOfItsRangeInsteadOfWrapping) {
  using Limits = std::numeric_limits<int>;
  // One below the top, so adding 5 would overflow an int; the total must stop at the maximum.
  score.SetTotal(Limits::max() - 1);
  score.AddPoints(5);
  EXPECT_EQ(score.TotalScore(), Limits::max());
  score.SetTotal(Limits::min() + 1);
  score.AddPoints(Limits::min());
  EXPECT_EQ(score.TotalScore(), Limits::min());
}

TEST_F(ScoreSystemTest, AListenerThatThrowsKeepsTheOthersAndTheCallerGoing) {
  engine::LogCapture log;
  ScoreSystem s;
  int later = 0;
  s.OnScoreChanged.Subscribe([](int) { throw std::runtime_error("vista rota"); });
  // Subscribed after the listener that throws, so it hears the 3 only if the exception is caught
  // per listener.
  s.OnScoreChanged.Subscribe([&later](int total) { later = total; });
  s.AddPoints(3);
  EXPECT_EQ(later, 3);
  EXPECT_EQ(log.count(engine::LogLevel::Error, "vista rota"), 1);
}

}  // namespace
}  // namespace kemu
