#pragma once
// The game's narrow view of the device layer: the facts it reads (RAM, cores,
// model names), the quality and screen knobs it writes, and the /proc memory
// reads. Everything the game needs from the device goes through here, so that
// wiring it to the engine's device facilities is a change to one file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kemu {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

const char* ScreenOrientationName(ScreenOrientation o);

// What the platform reports about the device.
struct KemuDeviceFacts {
  int systemMemoryMB = 0;          // RAM in MB; 0 or less when unknown
  int processorCount = 0;          // logical cores; 0 or less when unknown
  std::string deviceModel;         // e.g. the board or phone model
  std::string graphicsDeviceName;  // GPU name; empty headless
  std::string graphicsDeviceType;  // graphics API name; "Null" headless
};

// The device state the game writes (quality and screen settings).
struct KemuDeviceSettings {
  int targetFrameRate = -1;          // frames per second; -1: platform default
  bool shadows = true;               // shadow rendering on
  int globalTextureMipmapLimit = 0;  // 0: full resolution, 1: half, ...
  int particleRaycastBudget = 4096;  // particle collision rays per frame
  float lodBias = 1.0f;              // level-of-detail distance factor
  ScreenOrientation orientation = ScreenOrientation::AutoRotation;
  bool autorotateToPortrait = true;
  bool autorotateToPortraitUpsideDown = true;
  bool autorotateToLandscapeLeft = true;
  bool autorotateToLandscapeRight = true;
};

// Two reads of the process and system memory, as /proc gives them.
struct KemuProcMemory {
  std::int64_t processKB = 0;    // proportional set size (or resident size), KB
  std::int64_t availableKB = 0;  // memory the system reports available, KB
};

class KemuDevicePort {
 public:
  // The facts of this machine, or the ones a test put in their place.
  static KemuDeviceFacts Facts();
  static void OverrideFacts(std::optional<KemuDeviceFacts> facts);

  static KemuDeviceSettings& Settings();

  // Both memory reads, or nothing when either fails.
  static std::optional<KemuProcMemory> ReadProcMemory();
  static void OverrideProcMemory(std::function<std::optional<KemuProcMemory>()> reader);

  // Start-hook reset: the written settings go back to the platform defaults.
  static void ResetStatics();
};

}  // namespace kemu
