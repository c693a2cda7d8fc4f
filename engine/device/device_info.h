#pragma once
// Facts about the device the game runs on and the display and quality state
// that the game's start hooks set: what a phone engine reports through its
// system, screen and quality settings. Headless, this is plain state: the
// game writes it, tests read it, and a renderer would follow it.

#include "engine/base/math.h"
#include "engine/store/data_folder.h"
#include "engine/store/service_slot.h"

#include <string>
#include <string_view>

namespace engine {

// AutoRotation turns the screen to whichever of the allowed orientations
// (AutorotationAllowed) the device is held in; the others fix the screen.
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

const char* ToString(ScreenOrientation orientation);

struct AutorotationAllowed {
  bool portrait = true;            // default true
  bool portraitUpsideDown = true;  // default true
  bool landscapeLeft = true;       // default true
  bool landscapeRight = true;      // default true
};

struct QualitySettings {
  bool shadows = true;               // shadows drawn; default true
  int globalTextureMipmapLimit = 0;  // mip levels dropped from every texture (1 = half size); default 0
  int particleRaycastBudget = 4096;  // particle collision rays per frame; default 4096
  float lodBias = 1.0f;              // level-of-detail distance factor; default 1
  int antiAliasing = 0;              // multisample count (0, 2, 4 or 8); default 0
  float renderScale = 1.0f;          // render resolution / screen resolution; default 1
};

struct DeviceInfoOptions {
  int systemMemoryMB = -1;  // MB; default -1 = MemTotal of /proc/meminfo
  int processorCount = -1;  // processors; default -1 = what the standard library reports
  int screenWidth = 1080;   // pixels; default 1080
  int screenHeight = 2340;  // pixels; default 2340
};

class DeviceInfo {
 public:
  // `folder` keeps the device identifier; without one (or when it cannot be
  // written) the identifier lasts only as long as this object. It must outlive it.
  explicit DeviceInfo(DeviceInfoOptions options = {}, const DataFolder* folder = nullptr);

  // MemTotal of a /proc/meminfo text in MB (truncated); 0 when absent.
  static int MemTotalMB(std::string_view meminfoText);

  // Installed RAM in MB; 0 when unknown.
  int systemMemoryMB() const { return systemMemoryMB_; }
  void SetSystemMemoryMB(int megabytes) { systemMemoryMB_ = megabytes; }
  // Processor count; 0 when unknown.
  int processorCount() const { return processorCount_; }
  void SetProcessorCount(int count) { processorCount_ = count; }

  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  Vector2 screenSize() const { return {static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)}; }
  // False (and logged) for a size that is not positive; the old size stays.
  bool SetScreenSize(int widthPx, int heightPx);
  // In pixels, origin bottom left; the whole screen until one is set.
  Rect safeArea() const;
  void SetSafeArea(Rect areaPx);

  ScreenOrientation orientation() const { return orientation_; }
  void SetOrientation(ScreenOrientation orientation) { orientation_ = orientation; }
  AutorotationAllowed& autorotation() { return autorotation_; }
  const AutorotationAllowed& autorotation() const { return autorotation_; }

  // Frames per second the game asks for; -1 (the default) or any value <= 0
  // means the platform's default rate.
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }

  QualitySettings& quality() { return quality_; }
  const QualitySettings& quality() const { return quality_; }

  // A random identifier made on first use and kept in the data folder
  // ("device_id"), so it stays the same across runs: 32 lower-case hex digits.
  // Random rather than derived from the machine, so it tells nothing about it.
  const std::string& deviceUniqueIdentifier();

 private:
  const DataFolder* folder_ = nullptr;
  int systemMemoryMB_ = 0;
  int processorCount_ = 0;
  int screenWidth_ = 1080;
  int screenHeight_ = 2340;
  bool safeAreaSet_ = false;
  Rect safeArea_;
  ScreenOrientation orientation_ = ScreenOrientation::Portrait;
  AutorotationAllowed autorotation_;
  int targetFrameRate_ = -1;
  QualitySettings quality_;
  std::string deviceId_;
};

// The engine's current device facts. With none installed, Get() answers a
// fresh default DeviceInfo each call (an error logged once per gap), so
// nothing written there outlives the call.
class Device {
 public:
  static void Use(DeviceInfo* info);
  static DeviceInfo* Current();  // the installed one, or nullptr (nothing logged)
  static DeviceInfo& Get();
};

}  // namespace engine
