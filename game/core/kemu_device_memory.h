#pragma once
// Device tier, the memory limits the map memory guard works against, memory
// samples, and the forensic trail: "kemu_forensics.log" (persisting across
// runs, bounded near 64 KiB) and "kemu_session_state.txt" (RUNNING,
// BACKGROUND or CLEAN_EXIT), which tells at the next start how the previous
// run ended:
//   StartForensics -> RUNNING;  NotifyPause(true) -> BACKGROUND;
//   NotifyPause(false) -> RUNNING;  engine quitting -> CLEAN_EXIT.

#include <cstdint>
#include <string>
#include <string_view>

#include "game/core/kemu_device_tier.h"

namespace kemu {

class KemuDeviceMemory {
 public:
  struct MemSample {
    bool valid = false;            // false when the platform could not measure; then do not use it
    std::int64_t pssMB = 0;        // the process's memory, MB
    std::int64_t availMB = 0;      // memory the system reports available, MB
    std::int64_t thresholdMB = 0;  // the system's low-memory threshold, MB (0: not reported)
    bool systemLow = false;        // the system reports low memory
  };

  static constexpr std::int64_t MaxLogBytes = 65536;
  static constexpr const char* LogFileName = "kemu_forensics.log";
  static constexpr const char* StateFileName = "kemu_session_state.txt";

  static KemuDeviceTier Tier();
  static int TotalRamMB();
  static int SoftLimitMB();
  static int HardLimitMB();
  static MemSample Sample();

  static const std::string& PreviousSessionSummary();
  static void StartForensics();
  static void NotifyPause(bool paused);
  // Appends one forensic entry; never throws, file trouble is ignored.
  static void Log(std::string_view line);

  // Pure rules, exposed for the tier and limit tables.
  static KemuDeviceTier ComputeTier(int ramMB, int processorCount);
  static int SoftLimitFor(int totalRamMB);
  static int HardLimitFor(int totalRamMB);
  static std::string ReasonName(int code);
  // The summary line built from the previous state and the exit reasons.
  static std::string BuildSummary(const std::string& previousState, const std::string& exitReasons);

  // Full paths in the engine's data folder.
  static std::string LogPath();
  static std::string StatePath();

  // Start-hook reset of the cached tier and the forensic session.
  static void ResetStatics();

 private:
  static std::string ReadExitReasons();
  static void OnQuitting();
};

}  // namespace kemu
