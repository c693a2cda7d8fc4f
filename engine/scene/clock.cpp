/*
 * Reads real time from the system, or derives manual wall time from a stepped counter plus a
 * stored offset.
 */
#include "engine/scene/clock.h"

namespace engine {

double RealClock::Now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::chrono::system_clock::time_point RealClock::WallNow() const { return std::chrono::system_clock::now(); }

ManualClock::ManualClock(std::chrono::system_clock::time_point wallStart) { SetWall(wallStart); }

void ManualClock::SetWall(std::chrono::system_clock::time_point wall) {
  using namespace std::chrono;
  // Subtracting now_ makes WallNow return wall at once: with now_ at 5, wall 100 stores 95, and 95
  // + 5 is 100.
  wallOffsetAtZero_ = duration<double>(wall.time_since_epoch()).count() - now_;
}

std::chrono::system_clock::time_point ManualClock::WallNow() const {
  using namespace std::chrono;
  auto secs = duration<double>(wallOffsetAtZero_ + now_);
  return system_clock::time_point(duration_cast<system_clock::duration>(secs));
}

}  // namespace engine
