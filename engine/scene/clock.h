#pragma once
// Time sources. The engine reads one injectable clock: tests step frames with
// a ManualClock and chosen deltas, the app uses the RealClock. Nothing sleeps.

#include <chrono>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic seconds since an arbitrary origin.
  virtual double Now() const = 0;
  // Wall-clock time (UTC), for dates.
  virtual std::chrono::system_clock::time_point WallNow() const = 0;
};

class RealClock final : public Clock {
 public:
  double Now() const override;
  std::chrono::system_clock::time_point WallNow() const override;
};

// A clock that moves only when told. The wall clock moves with it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::chrono::system_clock::time_point wallStart =
                           std::chrono::system_clock::time_point(std::chrono::seconds(1798675200)));
  double Now() const override { return now_; }
  std::chrono::system_clock::time_point WallNow() const override;
  void Advance(double seconds) { now_ += seconds; }
  void SetWall(std::chrono::system_clock::time_point wall);

 private:
  double now_ = 0.0;
  double wallOffsetAtZero_ = 0.0;  // wall seconds since epoch when now_ was 0
};

}  // namespace engine
