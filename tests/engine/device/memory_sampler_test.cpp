#include "engine/device/memory_sampler.h"

#include "engine/base/log.h"
#include "engine/device/proc_files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace engine {
namespace {

using kemu::test::TempFolder;
using kemu::test::WriteFile;

constexpr const char* kMeminfo =
    "MemTotal:        3951212 kB\n"
    "MemFree:          120044 kB\n"
    "MemAvailable:    1834500 kB\n"
    "Buffers:           52352 kB\n"
    "HugePages_Total:       0\n";

constexpr const char* kSmapsRollup =
    "55d0c0a0e000-7ffd4f1ff000 ---p 00000000 00:00 0                          [rollup]\n"
    "Rss:              204800 kB\n"
    "Pss:              153600 kB\n"
    "Pss_Anon:          98304 kB\n";

TEST(ProcFilesTest, ReadsKilobyteFieldsByExactName) {
  const struct {
    const char* text;
    const char* field;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {kMeminfo, "MemTotal", 3951212},
      {kMeminfo, "MemAvailable", 1834500},
      {kSmapsRollup, "Pss", 153600},  // not Pss_Anon
      {kMeminfo, "Mem", std::nullopt},
      {kMeminfo, "SwapTotal", std::nullopt},
      {kMeminfo, "HugePages_Total", std::nullopt},  // a count, not kB
      {"MemTotal: lots kB\n", "MemTotal", std::nullopt},
      {"MemTotal: -5 kB\n", "MemTotal", std::nullopt},
      {"MemTotal:\t42 kB\r\n", "MemTotal", 42},
      {"MemTotal: 42 kB", "MemTotal", 42},  // no final line end
      {"", "MemTotal", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " in " + c.text);
    EXPECT_EQ(ParseProcFieldKB(c.text, c.field), c.expected);
  }
}

TEST(MemorySamplerTest, SampleIsValidOnlyWithBothReadings) {
  const MemorySample sample = MemorySampler::FromProcText(kSmapsRollup, kMeminfo);
  EXPECT_TRUE(sample.valid);
  EXPECT_EQ(sample.pssKB, 153600);
  EXPECT_EQ(sample.availableKB, 1834500);
  EXPECT_EQ(sample.thresholdKB, 0);
  EXPECT_FALSE(sample.systemLow);

  for (const auto& [smaps, meminfo] : {std::pair{"", kMeminfo}, std::pair{kSmapsRollup, "MemTotal: 1 kB\n"}}) {
    const MemorySample broken = MemorySampler::FromProcText(smaps, meminfo);
    EXPECT_FALSE(broken.valid);
    EXPECT_EQ(broken.pssKB, 0);
    EXPECT_EQ(broken.availableKB, 0);
  }
}

TEST(MemorySamplerTest, ReadsTheFilesAndFailsSoftlyWhenOneIsMissing) {
  TempFolder temp;
  WriteFile(temp / "smaps_rollup", kSmapsRollup);
  WriteFile(temp / "meminfo", kMeminfo);
  EXPECT_TRUE(MemorySampler({temp / "smaps_rollup", temp / "meminfo"}).Sample().valid);
  EXPECT_FALSE(MemorySampler({temp / "missing", temp / "meminfo"}).Sample().valid);
  EXPECT_FALSE(MemorySampler({temp / "smaps_rollup", temp / "missing"}).Sample().valid);

  const MemorySample live = MemorySampler().Sample();  // this process, from /proc
  EXPECT_TRUE(live.valid);
  EXPECT_GT(live.pssKB, 0);
}

TEST(MemorySamplerTest, AFieldPastTheReadBufferReadsInvalidNotShort) {
  // The reading keeps the first 4 KiB of each file: a field beyond them, or
  // cut in two by the buffer's end, must not parse as a smaller figure.
  TempFolder temp;
  WriteFile(temp / "meminfo", kMeminfo);
  for (std::size_t padding : {std::size_t{5000}, std::size_t{4096 - 8}}) {
    SCOPED_TRACE(padding);
    WriteFile(temp / "smaps_rollup", std::string(padding - 1, 'x') + "\nPss:  123456 kB\n");
    EXPECT_FALSE(MemorySampler({temp / "smaps_rollup", temp / "meminfo"}).Sample().valid);
  }
}

TEST(MemorySamplerTest, ScriptedSampleIsAnsweredUntilCleared) {
  TempFolder temp;
  MemorySampler sampler({temp / "missing", temp / "missing"});
  sampler.Script({.valid = true, .pssKB = 900 * 1024, .availableKB = 50 * 1024, .thresholdKB = 64, .systemLow = true});
  EXPECT_EQ(sampler.Sample().pssKB, 900 * 1024);
  EXPECT_TRUE(sampler.Sample().systemLow);
  sampler.ClearScript();
  EXPECT_FALSE(sampler.Sample().valid);
  EXPECT_TRUE(sampler.ExitRecords(3).empty());
}

TEST(MemorySamplerTest, FacadeWithoutSamplerGivesInvalidSamples) {
  LogCapture log;
  Memory::Use(nullptr);
  EXPECT_FALSE(Memory::Sample().valid);
  EXPECT_TRUE(Memory::ExitRecords(3).empty());
  EXPECT_EQ(log.count(LogLevel::Error, "No memory sampler is installed"), 1);

  MemorySampler sampler;
  sampler.Script({.valid = true, .pssKB = 7});
  Memory::Use(&sampler);
  EXPECT_EQ(Memory::Sample().pssKB, 7);
  Memory::Use(nullptr);
}

}  // namespace
}  // namespace engine
