#pragma once
// Memory samples of the process and the system, as a phone's activity manager
// and debug class give them: the process's proportional set size (Pss, its
// share of the pages it maps) and the memory the system reports available.
// On Linux they come from /proc/self/smaps_rollup and /proc/meminfo; Linux has
// no low-memory threshold or flag (0 and false) and keeps no records of how
// earlier runs of the app ended (an empty list).

#include "engine/store/service_slot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct MemorySample {
  bool valid = false;            // both readings succeeded; otherwise every figure is 0
  std::int64_t pssKB = 0;        // process proportional set size, kB; default 0
  std::int64_t availableKB = 0;  // memory the system reports available, kB; default 0
  std::int64_t thresholdKB = 0;  // level at which the system counts memory as low, kB; 0 on Linux
  bool systemLow = false;        // the system reports low memory; always false on Linux
};

// How an earlier run of the app ended, as a phone keeps it.
struct ProcessExitRecord {
  std::int64_t timestampMs = 0;  // milliseconds since 1970-01-01 UTC; default 0
  int reason = 0;                // the platform's exit-reason code; default 0
  std::int64_t pssKB = 0;        // Pss at exit, kB; default 0
  std::int64_t rssKB = 0;        // resident set at exit, kB; default 0
  int importance = 0;            // the platform's process importance; default 0
  std::string description;       // the platform's text; default empty
};

struct MemorySamplerOptions {
  std::string smapsRollupPath = "/proc/self/smaps_rollup";  // default "/proc/self/smaps_rollup"
  std::string meminfoPath = "/proc/meminfo";                // default "/proc/meminfo"
};

class MemorySampler {
 public:
  explicit MemorySampler(MemorySamplerOptions options = {});

  // A sample from the two files' texts; invalid unless both fields are found.
  static MemorySample FromProcText(std::string_view smapsRollup, std::string_view meminfo);

  // The scripted sample when one is set, else a fresh reading.
  MemorySample Sample() const;
  // Tests: every Sample() answers `sample` until ClearScript().
  void Script(const MemorySample& sample) { scripted_ = sample; }
  void ClearScript() { scripted_.reset(); }

  // Newest first, at most `maxRecords`; always empty on Linux.
  std::vector<ProcessExitRecord> ExitRecords(int maxRecords) const;

 private:
  MemorySamplerOptions options_;
  std::optional<MemorySample> scripted_;
};

// The engine's current sampler. With none installed, samples are invalid and
// exit records empty (an error logged once per gap).
class Memory {
 public:
  static void Use(MemorySampler* sampler);
  static MemorySampler* Current();
  static MemorySample Sample();
  static std::vector<ProcessExitRecord> ExitRecords(int maxRecords);
};

}  // namespace engine
