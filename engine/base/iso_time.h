#pragma once
// ISO 8601 date and time text, as servers and GPX files write it.
//
// Times are counted in ticks of 100 ns since 1970-01-01T00:00:00Z, the finest
// step the text carries (seven fractional digits). Ticks are whole numbers all
// the way, so a time formatted and read back is the same time to the tick.
//
// Strict reading takes "YYYY-MM-DDTHH:MM:SS[.f]" with one to seven fractional
// digits and a zone, "Z" or "+hh:mm" / "-hh:mm" (turned into UTC), a real
// calendar day and nothing around it. Loose reading is what recorded tracks
// have always been read with: blanks around the text, a space for the "T",
// any number of fractional digits (those past the seventh are dropped), no
// zone meaning UTC, and days past the month's end rolling into the next.

#include <chrono>
#include <cstdint>
#include <optional>
#include <ratio>
#include <string>
#include <string_view>

namespace engine {

using IsoTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

enum class IsoTimeMode { Strict, Loose };

// "2026-12-27T08:15:00.1234567Z": always seven fractional digits and a "Z".
std::string FormatIsoUtc(std::chrono::system_clock::time_point time);

// Ticks since the epoch, or nullopt when `text` is not a time in `mode`.
std::optional<IsoTicks> ParseIsoTime(std::string_view text, IsoTimeMode mode);

// The same instant on the system clock; nullopt when the clock cannot hold it
// (its range is narrower than the four-digit years the text allows).
std::optional<std::chrono::system_clock::time_point> ToSystemTime(IsoTicks ticks);

}  // namespace engine
