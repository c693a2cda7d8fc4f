/*
 * Turns two /proc texts into one memory sample, or hands back a scripted sample in their place. A
 * reading is all or nothing: a file that can't be read or a field that doesn't parse gives a
 * default, invalid sample. The static calls at the end forward to the installed sampler and answer
 * with empty results when there is none.
 */
#include "engine/device/memory_sampler.h"

#include "engine/device/proc_files.h"

#include <array>

namespace engine {

MemorySampler::MemorySampler(MemorySamplerOptions options) : options_(std::move(options)) {}

MemorySample MemorySampler::FromProcText(std::string_view smapsRollup, std::string_view meminfo) {
  const std::optional<std::int64_t> pss = ParseProcFieldKB(smapsRollup, "Pss");
  const std::optional<std::int64_t> available = ParseProcFieldKB(meminfo, "MemAvailable");
  // One missing or malformed field voids both, so a caller never meets a real figure beside a
  // zero: Pss at 5000 kB without MemAvailable still gives pssKB 0.
  if (!pss || !available) return {};
  MemorySample sample;
  sample.valid = true;
  sample.pssKB = *pss;
  sample.availableKB = *available;
  return sample;
}

MemorySample MemorySampler::Sample() const {
  if (scripted_) return *scripted_;
  // On the stack: the map's memory guard samples every few seconds of a
  // steady frame, which allocates nothing. Both fields come early in their
  // files (Pss in the first lines, MemAvailable third).
  std::array<char, 4096> smapsBuffer;
  // The views read below point into these two arrays, so parsing must finish before this function
  // returns; the sample itself holds only numbers.
  std::array<char, 4096> meminfoBuffer;
  const std::optional<std::string_view> smaps = ReadProcFileInto(options_.smapsRollupPath, smapsBuffer);
  const std::optional<std::string_view> meminfo = ReadProcFileInto(options_.meminfoPath, meminfoBuffer);
  if (!smaps || !meminfo) return {};
  return FromProcText(*smaps, *meminfo);
}

std::vector<ProcessExitRecord> MemorySampler::ExitRecords(int /*maxRecords*/) const { return {}; }

namespace {

ServiceSlot<MemorySampler>& Slot() {
  static ServiceSlot<MemorySampler> slot(
      "[Memory] No memory sampler is installed: samples read as invalid. "
      "Create the engine before sampling memory.");
  return slot;
}

}  // namespace

void Memory::Use(MemorySampler* sampler) { Slot().Use(sampler); }
MemorySampler* Memory::Current() { return Slot().Get(); }

MemorySample Memory::Sample() {
  const MemorySampler* sampler = Current();
  return sampler != nullptr ? sampler->Sample() : MemorySample{};
}

std::vector<ProcessExitRecord> Memory::ExitRecords(int maxRecords) {
  const MemorySampler* sampler = Current();
  return sampler != nullptr ? sampler->ExitRecords(maxRecords) : std::vector<ProcessExitRecord>{};
}

}  // namespace engine
