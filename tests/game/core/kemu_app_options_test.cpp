#include "game/core/kemu_app_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kemu {
namespace {

TEST(KemuAppArgsTest, ParsesFlagsAndRejectsBadOnes) {
  using O = KemuAppArgs::Outcome;
  struct Case {
    std::vector<std::string> args;
    O outcome;
    long long frames;
    const char* dataDir;
    const char* says;
  };
  const Case cases[] = {
      {{}, O::Run, -1, "", ""},
      {{"--frames", "120", "--data-dir", "/tmp/k"}, O::Run, 120, "/tmp/k", ""},
      {{"--frames", "0"}, O::Run, 0, "", ""},
      {{"--help"}, O::Help, -1, "", "usage: kemu"},
      {{"--frames"}, O::Error, -1, "", "option '--frames' needs a value"},
      {{"--frames", "-3"}, O::Error, -1, "", "got '-3'"},
      {{"--frames", "12x"}, O::Error, -1, "", "got '12x'"},
      {{"--data-dir", ""}, O::Error, -1, "", "--data-dir needs a folder"},
      {{"--fast"}, O::Error, -1, "", "unknown option '--fast'"},
      {{"--track"}, O::Error, -1, "", "option '--track' needs a value"},
      {{"--track-speed", "0.5"}, O::Error, -1, "", "got '0.5'"},
      {{"--track-speed", "fast"}, O::Error, -1, "", "got 'fast'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const KemuAppArgs a = KemuAppArgs::Parse(c.args);
    EXPECT_EQ(a.outcome, c.outcome);
    EXPECT_EQ(a.exitCode(), c.outcome == O::Error ? 2 : 0);
    if (c.outcome == O::Run) {
      EXPECT_EQ(a.options.frames, c.frames);
      EXPECT_EQ(a.options.dataDir, c.dataDir);
    }
    EXPECT_NE(a.message.find(c.says), std::string::npos) << a.message;
  }
}

// A pasted 10 MB value or one with terminal escapes still gives one short line.
TEST(KemuAppArgsTest, BadValuesAreQuotedCutShortAndEscaped) {
  const std::string huge(10u << 20, '7');
  const KemuAppArgs big = KemuAppArgs::Parse({"--frames", huge + "x"});
  ASSERT_EQ(big.outcome, KemuAppArgs::Outcome::Error);
  const std::string firstLine = big.message.substr(0, big.message.find('\n'));
  EXPECT_EQ(firstLine,
            "kemu: --frames needs a whole number of frames, 0 or more (got '" + std::string(80, '7') + "...').");

  const KemuAppArgs escaped = KemuAppArgs::Parse({"--track-speed", "2\n\x1b[2J\xfb"});
  EXPECT_NE(escaped.message.find("(got '2\\n\\x1b[2J\\xfb')."), std::string::npos) << escaped.message;
  const KemuAppArgs option = KemuAppArgs::Parse({"--" + huge});
  EXPECT_LT(option.message.find('\n'), 120u) << "unknown options are cut short too";
}

TEST(KemuAppArgsTest, TrackAndOffline) {
  const KemuAppArgs a = KemuAppArgs::Parse({"--offline", "--track", "walk.csv", "--track-speed", "4"});
  ASSERT_EQ(a.outcome, KemuAppArgs::Outcome::Run);
  EXPECT_TRUE(a.options.offline);
  EXPECT_EQ(a.options.trackPath, "walk.csv");
  EXPECT_DOUBLE_EQ(a.options.trackSpeed, 4.0);
  EXPECT_FALSE(KemuAppArgs::Parse({}).options.offline);
}

}  // namespace
}  // namespace kemu
