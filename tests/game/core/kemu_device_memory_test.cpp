/*
 * Checks how a phone is rated by memory and cores, how memory readings become megabytes, and how
 * the session state and the forensic log survive from one run to the next. The rating and naming
 * functions are pure and are tested by tables. The rest needs a booted CoreWorld, since booting
 * records the start of a session and ending the world records a clean exit. State passes between
 * runs through files in the data folder, so the tests read and write those files directly.
 */
#include "game/core/kemu_device_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include "engine/base/log.h"
#include "tests/game/core/core_test_world.h"

namespace kemu {
namespace {

using test::CoreWorld;
using test::CoreWorldOptions;
using test::ReadFile;
using test::WriteFile;

// Counts newline characters, so a last line without one would not be counted.
int CountLines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  // 0 stands for a file that cannot be examined.
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(KemuDeviceMemoryTest, TierTable) {
  struct Case {
    int ram, cores;
    KemuDeviceTier tier;
  };
  // The tiers change at exactly 4500 and 7000 MB. RAM of 0 or less is treated as unknown and gives
  // Mid. Four cores hold a 7000 MB phone at Mid, while a core count of 0 does not count against it
  // and leaves High.
  const Case cases[] = {
      {0, 8, KemuDeviceTier::Mid},     {-1, 8, KemuDeviceTier::Mid},    {4499, 8, KemuDeviceTier::Low},
      {4500, 2, KemuDeviceTier::Mid},  {6999, 8, KemuDeviceTier::Mid},  {7000, 4, KemuDeviceTier::Mid},
      {7000, 6, KemuDeviceTier::High}, {7000, 8, KemuDeviceTier::High}, {7000, 0, KemuDeviceTier::High},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ram << " MB, " << c.cores << " cores");
    EXPECT_EQ(KemuDeviceMemory::ComputeTier(c.ram, c.cores), c.tier);
  }
}

TEST(KemuDeviceMemoryTest, LimitTableAndRamFloor) {
  struct Case {
    int ram, soft, hard;
  };
  // The middle rows fit 28% and 36% of the RAM with the fraction dropped: 3072 x 0.28 = 860.16
  // gives 860, and 3072 x 0.36 = 1105.92 gives 1105. The outer rows are held by bounds: 1024 MB
  // would give 286 and 368 but gets 450 and 600, and 8192 MB stops at 1300 and 1700.
  for (const Case c : {Case{1024, 450, 600}, Case{3072, 860, 1105}, Case{4096, 1146, 1474}, Case{8192, 1300, 1700}}) {
    SCOPED_TRACE(c.ram);
    EXPECT_EQ(KemuDeviceMemory::SoftLimitFor(c.ram), c.soft);
    EXPECT_EQ(KemuDeviceMemory::HardLimitFor(c.ram), c.hard);
  }
  CoreWorldOptions o;
  // Below the floor: a phone reporting 900 MB is treated as one with 1024, and the limits follow
  // from that figure.
  o.world.systemMemoryMB = 900;
  CoreWorld w(o);
  w.Boot();
  EXPECT_EQ(KemuDeviceMemory::TotalRamMB(), 1024);
  EXPECT_EQ(KemuDeviceMemory::SoftLimitMB(), 450);
  EXPECT_EQ(KemuDeviceMemory::Tier(), KemuDeviceTier::Low);
}

TEST(KemuDeviceMemoryTest, SampleIsValidOnlyWithBothReadings) {
  CoreWorld w;
  w.Boot();
  engine::MemorySample scripted;
  scripted.valid = true;
  // One kilobyte short of 301 MB, so the expected 300 shows that the conversion drops the fraction
  // and does not round.
  scripted.pssKB = 300 * 1024 + 1023;
  scripted.availableKB = 2048 * 1024;
  w.engine().memorySampler().Script(scripted);
  auto m = KemuDeviceMemory::Sample();
  EXPECT_TRUE(m.valid);
  EXPECT_EQ(m.pssMB, 300);
  EXPECT_EQ(m.availMB, 2048);
  EXPECT_EQ(m.thresholdMB, 0);
  EXPECT_FALSE(m.systemLow);
  // The script still holds the old kilobytes, but an invalid sample must report 0 and not pass
  // them on.
  scripted.valid = false;
  w.engine().memorySampler().Script(scripted);
  m = KemuDeviceMemory::Sample();
  EXPECT_FALSE(m.valid);
  EXPECT_EQ(m.pssMB, 0);
}

TEST(KemuDeviceMemoryTest, ReasonNames) {
  struct Case {
    int code;
    const char* name;
  };
  // The numbers are those of Android's ApplicationExitInfo. The codes 0 and 17, on either side of
  // the named ones, fall back to REASON_ and the number.
  for (const Case c : {Case{0, "REASON_0"}, Case{1, "EXIT_SELF"}, Case{3, "LOW_MEMORY"}, Case{6, "ANR"},
                       Case{9, "EXCESSIVE_RESOURCE_USAGE"}, Case{16, "PACKAGE_UPDATED"}, Case{17, "REASON_17"}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(KemuDeviceMemory::ReasonName(c.code), c.name);
  }
}

TEST(KemuDeviceMemoryTest, SessionSummaryTable) {
  struct Case {
    const char* previous;
    const char* reasons;
    const char* summary;
  };
  // Of the recorded states, RUNNING alone is read as an abrupt end: a session that went to the
  // background or quit had time to write another word.
  const Case cases[] = {
      {"", "", "estadoAnterior=(primera vez)"},
      {"", "exitInfo=(vacio)", "estadoAnterior=(primera vez) | exitInfo=(vacio)"},
      {"BACKGROUND", "", "estadoAnterior=BACKGROUND"},
      {"CLEAN_EXIT", "", "estadoAnterior=CLEAN_EXIT"},
      {"RUNNING", "", "estadoAnterior=RUNNING => LA SESION ANTERIOR TERMINO ABRUPTAMENTE EN PRIMER PLANO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.previous);
    EXPECT_EQ(KemuDeviceMemory::BuildSummary(c.previous, c.reasons), c.summary);
  }
}

// The state word across runs on the same data folder: a run killed in the
// foreground shows as RUNNING at the next start, a quit as CLEAN_EXIT.
TEST(KemuDeviceMemoryTest, SessionStateFollowsTheRunAcrossRestarts) {
  // Declared outside both blocks, so the folder outlives the two worlds and carries the files from
  // one to the other.
  test::TempFolder data;
  CoreWorldOptions o;
  o.world.dataPath = data.path();
  {
    CoreWorld w(o);
    w.Boot();
    EXPECT_EQ(KemuDeviceMemory::PreviousSessionSummary(), "estadoAnterior=(primera vez)");
    EXPECT_EQ(ReadFile(KemuDeviceMemory::StatePath()), "RUNNING");
    // The state is written at once on each change, because a killed process gets no later chance
    // to do it.
    KemuDeviceMemory::NotifyPause(true);
    EXPECT_EQ(ReadFile(KemuDeviceMemory::StatePath()), "BACKGROUND");
    KemuDeviceMemory::NotifyPause(false);
    EXPECT_EQ(ReadFile(KemuDeviceMemory::StatePath()), "RUNNING");
  }
  // Leaving the block destroyed the world, and that is what wrote CLEAN_EXIT. The file name is
  // spelled out because no world is running here.
  EXPECT_EQ(ReadFile(data.path() + "/kemu_session_state.txt"), "CLEAN_EXIT");
  // The newline at the end must not matter: the summary below still recognises RUNNING.
  WriteFile(data.path() + "/kemu_session_state.txt", "RUNNING\n");  // as if killed
  {
    // Made before the world so that it catches what is logged during Boot.
    engine::LogCapture log;
    CoreWorld w(o);
    w.Boot();
    KemuDeviceMemory::StartForensics();  // a second call writes nothing more
    EXPECT_EQ(KemuDeviceMemory::PreviousSessionSummary(),
              "estadoAnterior=RUNNING => LA SESION ANTERIOR TERMINO ABRUPTAMENTE EN PRIMER PLANO");
    EXPECT_EQ(log.countContaining("INICIO sesion. estadoAnterior=RUNNING"), 1);
  }
  const std::string trail = ReadFile(data.path() + "/kemu_forensics.log");
  EXPECT_EQ(CountLines(trail), 4) << trail;  // two starts, two clean ends
}

struct KemuForensicLogTest : ::testing::Test {
  CoreWorld w;
  std::string path;
  void SetUp() override {
    w.Boot();
    path = KemuDeviceMemory::LogPath();
  }
  // A file of `lines` lines ("line 0" ...), padded on the first line to `bytes`.
  void WriteTrail(int lines, std::size_t bytes) {
    std::string body;
    for (int i = 1; i < lines; ++i) body += "line " + std::to_string(i) + "\n";
    std::string first = "line 0";
    const std::size_t rest = body.size() + first.size() + 1;
    if (bytes > rest) first += std::string(bytes - rest, 'x');
    WriteFile(path, first + "\n" + body);
    ASSERT_EQ(ReadFile(path).size(), bytes);
  }
};

TEST_F(KemuForensicLogTest, AFileAtTheLimitIsNotTrimmed) {
  // 65536 bytes is exactly the limit, and the limit itself is allowed. All 1001 lines stay and the
  // new one makes 1002.
  WriteTrail(1001, 65536);
  KemuDeviceMemory::Log("nueva");
  const std::string text = ReadFile(path);
  EXPECT_EQ(CountLines(text), 1002);
  // Searching backwards from position 0 can match at the very start alone, so this tests for a
  // prefix.
  EXPECT_EQ(text.rfind("line 0", 0), 0u);
}

TEST_F(KemuForensicLogTest, AFileOverTheLimitKeepsItsNewerHalfByAtomicReplace) {
  // One byte over the limit. Of 1001 lines the 501 from 500 to 1000 are kept, and the new entry
  // makes 502.
  WriteTrail(1001, 65537);
  const ino_t before = InodeOf(path);
  KemuDeviceMemory::Log("nueva");
  const std::string text = ReadFile(path);
  EXPECT_EQ(CountLines(text), 502);
  EXPECT_EQ(text.rfind("line 500\n", 0), 0u) << "keeps lines 500..1000";
  EXPECT_NE(text.find("line 1000\n"), std::string::npos);
  EXPECT_NE(text.find(" nueva\n"), std::string::npos);
  // Replaced by rename rather than rewritten in place, so a kill mid-rewrite
  // leaves the old file whole.
  EXPECT_NE(InodeOf(path), before);
  for (const std::string& name : test::EntriesOf(w.dataPath()))
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << "temporary left behind: " << name;
}

TEST_F(KemuForensicLogTest, EntriesCarryLocalWallClockStamps) {
  // The stamps use local time, so the zone is fixed to UTC; otherwise the expected hour would
  // depend on the machine. A change of TZ is sure to be picked up after tzset.
  setenv("TZ", "UTC", 1);
  tzset();
  w.world().clock().SetWall(std::chrono::system_clock::time_point(std::chrono::seconds(1798761600)));  // 2027-01-01
  // Advancing the test clock moves its wall time as well: 61 seconds past midnight is the 00:01:01
  // expected below.
  w.world().clock().Advance(61.0);
  KemuDeviceMemory::Log("hola");
  KemuDeviceMemory::Log("");
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("2027-01-01 00:01:01 hola\n"), std::string::npos) << text;
  EXPECT_NE(text.find("2027-01-01 00:01:01 \n"), std::string::npos) << text;
}

}  // namespace
}  // namespace kemu
