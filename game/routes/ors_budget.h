#pragma once
// The per-device daily budget of routing-service requests, in the preference
// store (device-wide, not per player). A day is a UTC calendar date; the count
// starts again at 1 on the first counted request of a new date. Only exchanges
// the server answered are counted. Every write is saved at once.

#include <chrono>
#include <string>

namespace kemu {

class OrsBudget {
 public:
  static constexpr const char* OrsBudgetDayKey = "RGM_OrsBudget_Day";      // "yyyyMMdd" of the last counted request
  static constexpr const char* OrsBudgetCountKey = "RGM_OrsBudget_Count";  // requests counted on that date

  using WallTime = std::chrono::system_clock::time_point;

  // "yyyyMMdd" of the UTC date of `now`.
  static std::string UtcDay(WallTime now);
  // Requests counted today (0 when the stored day is another).
  static int OrsBudgetCount(WallTime now);
  // True when `maxPorDia` <= 0 or fewer than `maxPorDia` were counted today.
  static bool OrsBudgetAvailable(int maxPorDia, WallTime now);
  // Counts one answered request today and saves.
  static void OrsBudgetRegister(WallTime now);
};

}  // namespace kemu
