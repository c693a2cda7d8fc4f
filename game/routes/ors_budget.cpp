/*
 * Keeps one date and one count in the preference store, with no reset step: a stored date other
 * than today's reads as zero, and the next registration overwrites both.
 */
#include "game/routes/ors_budget.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/store/preference_store.h"

namespace kemu {

std::string OrsBudget::UtcDay(WallTime now) {
  const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(now)};
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

int OrsBudget::OrsBudgetCount(WallTime now) {
  if (engine::Prefs::GetString(OrsBudgetDayKey) != UtcDay(now)) return 0;
  return engine::Prefs::GetInt(OrsBudgetCountKey, 0);
}

bool OrsBudget::OrsBudgetAvailable(int maxPorDia, WallTime now) {
  // A limit of zero or less passes without reading the store.
  return maxPorDia <= 0 || OrsBudgetCount(now) < maxPorDia;
}

void OrsBudget::OrsBudgetRegister(WallTime now) {
  // Read before the date is replaced: a stored 40 from yesterday then gives 0 and writes 1, while
  // the other order would write 41.
  const int count = OrsBudgetCount(now);
  engine::Prefs::SetString(OrsBudgetDayKey, UtcDay(now));
  engine::Prefs::SetInt(OrsBudgetCountKey, count + 1);
  if (!engine::Prefs::Save())
    engine::Log::Warning(
        "[RouteGuideManager] The routing-service budget could not be saved; today's count may "
        "restart after a crash. Check that the data folder is writable.");
}

}  // namespace kemu
