/*
 * Changes the total and tells listeners, with both public setters ending in Change.
 */
#include "game/core/score_system.h"

#include <algorithm>
#include <limits>

namespace kemu {

void ScoreSystem::AddPoints(std::int32_t amount) {
  if (amount == 0) return;
  using Limits = std::numeric_limits<std::int32_t>;
  // Added in 64 bits so the sum can't overflow before the clamp: 2147483600 + 100 becomes
  // 2147483647.
  const std::int64_t sum = static_cast<std::int64_t>(_totalScore) + amount;
  Change(static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, Limits::min(), Limits::max())), amount > 0);
}

void ScoreSystem::SetTotal(std::int32_t total) {
  if (total == _totalScore) return;
  Change(total, false);
}

void ScoreSystem::Change(std::int32_t total, bool jugando) {
  // Flag and total are both set before the event, so listeners read matching values.
  ultimoCambioFueJugando_ = jugando;
  _totalScore = total;
  OnScoreChanged.InvokeIsolated("[ScoreSystem] OnScoreChanged", total);
}

}  // namespace kemu
