/*
 * Formats and parses ISO 8601 times in whole ticks, and converts ticks to the system clock.
 * ParseIsoTime wraps the text in a reader that remembers any failure, so it can read several
 * pieces in a row and check ok() afterwards. Separators must come first, because it establishes
 * the minimum length and the fixed positions that the later reads use. Fraction then moves the
 * position on to where ZoneMinutes starts.
 */
#include "engine/base/iso_time.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace engine {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

constexpr std::size_t kFractionDigits = 7;  // one digit per power of ten down to a tick

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads the text piece by piece; every reader leaves `ok` false once one fails.
class IsoTimeText {
 public:
  IsoTimeText(std::string_view text, bool strict) : s_(strict ? text : TrimBlanks(text)), strict_(strict) {}

  // A fixed-width number at `pos`. Strict text has only digits there; loose
  // text takes what std::from_chars takes, as tracks always were read.
  int Field(std::size_t pos, std::size_t len) {
    // The length check comes first, so the digit scan and from_chars stay inside the text.
    if (pos + len > s_.size() || (strict_ && !std::all_of(s_.begin() + static_cast<std::ptrdiff_t>(pos),
                                                          s_.begin() + static_cast<std::ptrdiff_t>(pos + len), IsDigit)))
      return Fail();
    int v = 0;
    const auto [end, ec] = std::from_chars(s_.data() + pos, s_.data() + pos + len, v);
    // from_chars stops quietly at the first character it can't use, so without the end check a
    // field such as 1x would read as 1.
    if (ec != std::errc() || end != s_.data() + pos + len) return Fail();
    return v;
  }

  bool Separators() {
    // Date, T and time to the second take exactly 19 characters. Fail returns 0, so comparing it
    // with 0 yields false.
    if (s_.size() < 19 || s_[4] != '-' || s_[7] != '-' || s_[13] != ':' || s_[16] != ':') return Fail() != 0;
    if (s_[10] != 'T' && (strict_ || s_[10] != ' ')) return Fail() != 0;
    return ok_;
  }

  // The ticks of ".fffffff" at `pos` (0 when there is none); moves `pos` past it.
  IsoTicks Fraction(std::size_t& pos) {
    if (pos >= s_.size() || s_[pos] != '.') return IsoTicks(0);
    std::size_t end = pos + 1;
    while (end < s_.size() && IsDigit(s_[end])) ++end;
    const std::size_t count = end - pos - 1;
    // A lone dot is refused in both modes, while too many digits are refused only in strict text.
    if (count == 0 || (strict_ && count > kFractionDigits)) return IsoTicks(Fail());
    std::int64_t ticks = 0;
    // Missing digits count as zeros, so .25 gives 2500000 ticks; digits past the seventh are never
    // added.
    for (std::size_t i = 0; i < kFractionDigits; ++i)
      ticks = ticks * 10 + (i < count ? s_[pos + 1 + i] - '0' : 0);
    // Skips the dropped digits too, or the zone would be looked for in the middle of the fraction.
    pos = end;
    return IsoTicks(ticks);
  }

  // Minutes east of UTC of the zone at `pos`, which must end the text.
  int ZoneMinutes(std::size_t pos) {
    if (pos == s_.size()) return strict_ ? Fail() : 0;
    if (s_[pos] == 'Z' && pos + 1 == s_.size()) return 0;
    // Six characters must remain, a sign and hh:mm, so anything after the zone makes the text
    // fail.
    if ((s_[pos] != '+' && s_[pos] != '-') || pos + 6 != s_.size() || s_[pos + 3] != ':') return Fail();
    const int h = Field(pos + 1, 2), m = Field(pos + 4, 2);
    if (strict_ && (h > 23 || m > 59)) return Fail();
    // The sign covers hours and minutes alike: -03:30 is -210.
    return (s_[pos] == '-' ? -1 : 1) * (h * 60 + m);
  }

  // Returns 0 so that readers can hand it straight back as their value; only ok_ tells it from a
  // real zero.
  int Fail() {
    ok_ = false;
    return 0;
  }
  bool ok() const { return ok_; }
  bool strict() const { return strict_; }

 private:
  std::string_view s_;
  bool strict_;
  bool ok_ = true;
};

}  // namespace

std::string FormatIsoUtc(std::chrono::system_clock::time_point time) {
  // Floor rather than truncation keeps times before 1970 right: one tick before the epoch falls on
  // day -1 at 23:59:59.9999999, not at a negative time on day 0.
  const auto ticks = std::chrono::floor<IsoTicks>(time.time_since_epoch());
  const auto day = std::chrono::floor<days>(ticks);
  const std::chrono::year_month_day date{std::chrono::sys_days(day)};
  const std::chrono::hh_mm_ss<IsoTicks> clock(ticks - day);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%07lldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long long>(clock.hours().count()), static_cast<long long>(clock.minutes().count()),
                static_cast<long long>(clock.seconds().count()), static_cast<long long>(clock.subseconds().count()));
  return text;
}

std::optional<IsoTicks> ParseIsoTime(std::string_view text, IsoTimeMode mode) {
  IsoTimeText t(text, mode == IsoTimeMode::Strict);
  if (!t.Separators()) return std::nullopt;
  const int y = t.Field(0, 4), mo = t.Field(5, 2), d = t.Field(8, 2);
  const int h = t.Field(11, 2), mi = t.Field(14, 2), se = t.Field(17, 2);
  // Checked before the calendar types are built, since the conversion to sys_days needs a valid
  // month. Second 60 is let through for leap seconds and rolls into the next minute in the sum
  // below.
  if (!t.ok() || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return std::nullopt;
  std::size_t pos = 19;
  const IsoTicks fraction = t.Fraction(pos);
  const int zone = t.ZoneMinutes(pos);
  const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(mo)),
                                         std::chrono::day(static_cast<unsigned>(d))};
  // Strict text must name a real day; loose text may go on with 2023-02-30, which becomes 2 March.
  if (!t.ok() || (t.strict() && !date.ok())) return std::nullopt;
  // A day past the month's end counts on from the month's first day.
  const std::chrono::sys_days day = date;
  // The zone is minutes east of UTC, so it is subtracted: 12:00 at +05:30 is 06:30 UTC.
  return IsoTicks(day.time_since_epoch()) + hours(h) + minutes(mi) + seconds(se) + fraction - minutes(zone);
}

std::optional<std::chrono::system_clock::time_point> ToSystemTime(IsoTicks ticks) {
  using Duration = std::chrono::system_clock::duration;
  // Floor may land just below what the clock can hold, so one tick is added. The range test is
  // done in ticks because converting first could overflow a clock with a finer step.
  constexpr auto kMin = std::chrono::floor<IsoTicks>(Duration::min()) + IsoTicks(1);
  constexpr auto kMax = std::chrono::floor<IsoTicks>(Duration::max());
  if (ticks < kMin || ticks > kMax) return std::nullopt;
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<Duration>(ticks));
}

}  // namespace engine
