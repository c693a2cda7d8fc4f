#pragma once
// The player's accumulated score, the one total of the process. Minigames add
// points as they are earned; the server's figure replaces it after a login or
// a clean progress sync. The flag tells listeners whether the last change came
// from play, so that only points earned in play are celebrated.
//
// Not persisted here: the total comes back from the server at the next login.
// Main thread only; listeners run synchronously inside AddPoints and SetTotal,
// each isolated (one that throws is logged and the others still hear).

#include <cstdint>

#include "engine/base/event.h"

namespace kemu {

class ScoreSystem {
 public:
  explicit ScoreSystem(std::int32_t initialScore = 0) : _totalScore(initialScore) {}

  std::int32_t TotalScore() const { return _totalScore; }
  // The last change was points earned in play (a positive AddPoints).
  bool UltimoCambioFueJugando() const { return ultimoCambioFueJugando_; }

  // Raised with the new total after every change.
  engine::Event<std::int32_t> OnScoreChanged;

  // Nothing for 0; otherwise the total moves by `amount` (a negative amount
  // lowers it, with no floor) and the event is raised. The total stays within
  // 32 bits: a sum past either end stops at that end instead of wrapping.
  void AddPoints(std::int32_t amount);
  // Nothing when `total` is the current total; otherwise it becomes the total
  // and counts as no play.
  void SetTotal(std::int32_t total);

 private:
  void Change(std::int32_t total, bool jugando);

  std::int32_t _totalScore;
  bool ultimoCambioFueJugando_ = false;
};

}  // namespace kemu
