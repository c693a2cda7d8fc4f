/*
 * Sorts the device into a tier, derives two memory limits from its RAM, and leaves a state word
 * and a log that show the next start how this run ended. StartForensics has to read the old word
 * before writing RUNNING, because both live in the same file; pause and quit overwrite it later.
 * The cached tier, the summary and the started flag share one state object, which ResetStatics
 * replaces whole.
 */
#include "game/core/kemu_device_memory.h"

#include <sys/utsname.h>

#include <algorithm>
#include <exception>

#include "engine/base/log.h"
#include "engine/device/device_info.h"
#include "engine/device/memory_sampler.h"
#include "engine/scene/engine.h"
#include "engine/store/data_folder.h"
#include "game/core/kemu_forensic_file.h"

namespace kemu {
namespace {

// Shares of total RAM: 4096 MB gives a soft limit of 1146 MB and a hard limit of 1474 MB, both
// within their clamps.
constexpr double FraccionSoft = 0.28;
constexpr double FraccionHard = 0.36;

struct MemoryState {
  bool tierResolved = false;
  KemuDeviceTier tier = KemuDeviceTier::Mid;
  bool forensicsStarted = false;
  std::string previousSessionSummary;
};

MemoryState& State() {
  static MemoryState state;
  return state;
}

void WriteState(const char* word) { engine::DataFiles::WriteAtomic(KemuDeviceMemory::StateFileName, word); }

// The headless build draws nothing, so it has no graphics device to name.
std::string DeviceModel() {
  utsname u{};
  return uname(&u) == 0 ? std::string(u.sysname) + " " + u.machine : std::string("desktop");
}

}  // namespace

// Unknown RAM counts as Mid, not Low. Cores matter only from 7000 MB up: 8000 MB with 4 cores is
// Mid, with 8 cores High, and an unknown core count does not hold the device back.
KemuDeviceTier KemuDeviceMemory::ComputeTier(int ramMB, int processorCount) {
  if (ramMB <= 0) return KemuDeviceTier::Mid;
  if (ramMB < 4500) return KemuDeviceTier::Low;
  if (ramMB < 7000) return KemuDeviceTier::Mid;
  return (processorCount >= 6 || processorCount <= 0) ? KemuDeviceTier::High : KemuDeviceTier::Mid;
}

KemuDeviceTier KemuDeviceMemory::Tier() {
  auto& s = State();
  // Resolved on the first call and held until ResetStatics, so the class cannot change in the
  // middle of a session.
  if (!s.tierResolved) {
    const engine::DeviceInfo& d = engine::Device::Get();
    s.tier = ComputeTier(d.systemMemoryMB(), d.processorCount());
    s.tierResolved = true;
  }
  return s.tier;
}

// The floor gives the limits a base when RAM is unknown: 1024 MB yields 286 and 368, which the
// clamps raise to 450 and 600.
int KemuDeviceMemory::TotalRamMB() { return std::max(engine::Device::Get().systemMemoryMB(), 1024); }

int KemuDeviceMemory::SoftLimitFor(int totalRamMB) {
  return std::clamp(static_cast<int>(totalRamMB * FraccionSoft), 450, 1300);
}

// Share and bounds are all larger than the soft ones, so the hard limit stays above the soft limit
// for every input; 8000 MB gives 1700 against 1300.
int KemuDeviceMemory::HardLimitFor(int totalRamMB) {
  return std::clamp(static_cast<int>(totalRamMB * FraccionHard), 600, 1700);
}

int KemuDeviceMemory::SoftLimitMB() { return SoftLimitFor(TotalRamMB()); }
int KemuDeviceMemory::HardLimitMB() { return HardLimitFor(TotalRamMB()); }

// An invalid sample carries no figures at all, so nobody acts on half a reading.
KemuDeviceMemory::MemSample KemuDeviceMemory::Sample() {
  const engine::MemorySample s = engine::Memory::Sample();
  if (!s.valid) return {};
  return {true, s.pssKB / 1024, s.availableKB / 1024, s.thresholdKB / 1024, s.systemLow};
}

const std::string& KemuDeviceMemory::PreviousSessionSummary() { return State().previousSessionSummary; }

std::string KemuDeviceMemory::LogPath() { return engine::DataFiles::Path() + "/" + LogFileName; }

std::string KemuDeviceMemory::StatePath() { return engine::DataFiles::Path() + "/" + StateFileName; }

void KemuDeviceMemory::Log(std::string_view line) {
  try {
    const std::string entry = KemuForensicFile::Stamp() + " " + std::string(line);
    // The engine log comes first, so the entry shows there even when the file append fails.
    engine::Log::Info("[KemuForensics] " + entry);
    KemuForensicFile::Append(LogFileName, entry, MaxLogBytes);
  } catch (...) {
    // The forensic trail must never take its writer down.
  }
}

std::string KemuDeviceMemory::BuildSummary(const std::string& previousState, const std::string& exitReasons) {
  std::string summary = "estadoAnterior=" + (previousState.empty() ? std::string("(primera vez)") : previousState);
  // RUNNING survives only if neither a pause nor a clean quit was recorded after it. A run that
  // ended while in BACKGROUND gets no such verdict.
  if (previousState == "RUNNING") summary += " => LA SESION ANTERIOR TERMINO ABRUPTAMENTE EN PRIMER PLANO";
  if (!exitReasons.empty()) summary += " | " + exitReasons;
  return summary;
}

// Desktop Linux keeps no record of why earlier runs ended, and the platform
// bridge that would read one is absent here.
std::string KemuDeviceMemory::ReadExitReasons() { return {}; }

void KemuDeviceMemory::StartForensics() {
  auto& s = State();
  if (s.forensicsStarted) return;
  // Set before the work, so a failed start is not retried and the quit handler below is not
  // subscribed again by a second call.
  s.forensicsStarted = true;
  try {
    const std::string previous = KemuForensicFile::ReadTrimmed(StateFileName);
    s.previousSessionSummary = BuildSummary(previous, ReadExitReasons());
    Log("INICIO sesion. " + s.previousSessionSummary + " | device=" + DeviceModel() +
        " ram=" + std::to_string(engine::Device::Get().systemMemoryMB()) +
        "MB gpu=headless api=Null tier=" + KemuDeviceTierName(Tier()) + " soft=" + std::to_string(SoftLimitMB()) +
        "MB hard=" + std::to_string(HardLimitMB()) + "MB");
    WriteState("RUNNING");
  } catch (const std::exception& ex) {
    engine::Log::Warning(std::string("[KemuForensics] StartForensics: ") + ex.what());
  }
  // Outside the try block, so a clean exit is still recorded when the steps above threw.
  if (auto* e = engine::Engine::CurrentOrNull()) e->quitting.Subscribe([] { OnQuitting(); });
}

void KemuDeviceMemory::OnQuitting() {
  try {
    // The state word goes first because it is what the next start judges by; the log line only
    // adds detail.
    WriteState("CLEAN_EXIT");
    Log("FIN limpio.");
  } catch (...) {
  }
}

void KemuDeviceMemory::NotifyPause(bool paused) {
  try {
    WriteState(paused ? "BACKGROUND" : "RUNNING");
  } catch (...) {
  }
}

std::string KemuDeviceMemory::ReasonName(int code) {
  static constexpr const char* kNames[] = {"EXIT_SELF",      "SIGNALED",          "LOW_MEMORY",
                                           "CRASH_JAVA",     "CRASH_NATIVE",      "ANR",
                                           "INIT_FAILURE",   "PERMISSION_CHANGE", "EXCESSIVE_RESOURCE_USAGE",
                                           "USER_REQUESTED", "USER_STOPPED",      "DEPENDENCY_DIED",
                                           "OTHER",          "FREEZER",           "PACKAGE_STATE_CHANGE",
                                           "PACKAGE_UPDATED"};
  // Codes count from 1 and the table from 0: 3 gives LOW_MEMORY, 17 gives REASON_17. The bound 16
  // must match the table's length.
  if (code >= 1 && code <= 16) return kNames[code - 1];
  return "REASON_" + std::to_string(code);
}

void KemuDeviceMemory::ResetStatics() { State() = MemoryState{}; }

}  // namespace kemu
