// ISO 8601 times: formatted from whole ticks, read strictly for what servers
// send and loosely for recorded tracks, with one reader for both.

#include "engine/base/iso_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "engine/scene/time.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

using engine::IsoTicks;
using engine::IsoTimeMode;
using engine::ParseIsoTime;
using std::chrono::system_clock;

constexpr std::int64_t kTicksPerSecond = 10'000'000;

// 2026-12-27T08:15:00Z
system_clock::time_point At(std::int64_t ticksAfter) {
  return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
      std::chrono::seconds(1798359300) + IsoTicks(ticksAfter)));
}

TEST(IsoTimeTest, TheWallClockFormatsWithSevenDigitsAndReadsBackToTheTick) {
  TestWorld world;
  world.clock().SetWall(At(1234567));
  EXPECT_EQ(engine::FormatIsoUtc(engine::Time::utcNow()), "2026-12-27T08:15:00.1234567Z");

  // Instants whose seconds would not survive a trip through a double.
  for (const std::int64_t ticks : {std::int64_t{0}, std::int64_t{1}, std::int64_t{9'999'999},
                                   std::int64_t{86'399} * kTicksPerSecond + 9'999'999}) {
    const std::string text = engine::FormatIsoUtc(At(ticks));
    const auto read = ParseIsoTime(text, IsoTimeMode::Strict);
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(engine::ToSystemTime(*read), At(ticks)) << text;
  }
  EXPECT_EQ(engine::FormatIsoUtc(system_clock::time_point(std::chrono::nanoseconds(-1))),
            "1969-12-31T23:59:59.9999999Z")
      << "a time before the epoch counts back from the tick below it";
}

TEST(IsoTimeTest, StrictReadingTakesZonesAndRefusesLooseText) {
  const auto utc = ParseIsoTime("2024-05-01T10:00:02.5Z", IsoTimeMode::Strict);
  ASSERT_TRUE(utc);
  EXPECT_EQ(ParseIsoTime("2024-05-01T12:00:02.5+02:00", IsoTimeMode::Strict), utc);
  EXPECT_EQ(ParseIsoTime("2024-05-01T07:30:02.5000000-02:30", IsoTimeMode::Strict), utc);
  EXPECT_EQ(ParseIsoTime("2024-05-01T10:00:02.5", IsoTimeMode::Loose), utc) << "no zone is UTC when loose";

  struct Case {
    const char* text;
    bool loose;  // what the loose reading says of it
  };
  const Case cases[] = {
      {"2024-05-01 10:00:02Z", true},               // a space for the T
      {"2024-05-01T10:00:02", true},                // no zone
      {" 2024-05-01T10:00:02Z", true},              // blanks around it
      {"2024-05-01T10:00:02.12345678Z", true},      // an eighth fractional digit
      {"2024-02-30T10:00:02Z", true},               // no such day
      {"2024-05-01T10:00:02.Z", false},             // a point without digits
      {"2024-05-01T10:00:02+0200", false},          // an offset without its colon
      {"2024-05-01T10:00:02+24:00", true},          // an offset past a day
      {"2024-05-01T-1:00:02Z", true},               // a signed field
      {"2024-05-01T10:00:02Zjunk", false},
      {"2024-13-01T10:00:02Z", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseIsoTime(c.text, IsoTimeMode::Strict)) << c.text;
    EXPECT_EQ(ParseIsoTime(c.text, IsoTimeMode::Loose).has_value(), c.loose) << c.text;
  }
}

TEST(IsoTimeTest, LooseReadingDropsDigitsPastATickAndRollsDaysOver) {
  EXPECT_EQ(ParseIsoTime("2024-05-01T10:00:02.123456789Z", IsoTimeMode::Loose),
            ParseIsoTime("2024-05-01T10:00:02.1234567Z", IsoTimeMode::Strict));
  EXPECT_EQ(ParseIsoTime("2023-02-29T00:00:00Z", IsoTimeMode::Loose),
            ParseIsoTime("2023-03-01T00:00:00Z", IsoTimeMode::Strict));
  EXPECT_TRUE(ParseIsoTime("2024-02-29T00:00:00Z", IsoTimeMode::Strict)) << "a leap day is a real day";
}

TEST(IsoTimeTest, YearsBeyondTheSystemClockReadButDoNotConvert) {
  const auto far = ParseIsoTime("9999-12-31T23:59:59.9999999Z", IsoTimeMode::Strict);
  ASSERT_TRUE(far);
  EXPECT_FALSE(engine::ToSystemTime(*far));
  const auto early = ParseIsoTime("0001-01-01T00:00:00Z", IsoTimeMode::Strict);
  ASSERT_TRUE(early);
  EXPECT_LT(*early, IsoTicks(0));
  EXPECT_FALSE(engine::ToSystemTime(*early));
}

}  // namespace
}  // namespace kemu::test
