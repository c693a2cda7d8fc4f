#pragma once
// Facts about the device the game runs on and the display and quality state
// that the game's start hooks set: what a phone engine reports through its
// system, screen and quality settings. Headless, this is plain state: the
// game writes it, tests read it, and a renderer would follow it.

#include "engine/base/math.h"
#include "engine/store/data_folder.h"
#include "engine/store/service_slot.h"

#include <limits>
#include <optional>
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

// Where the system's "reduce motion" answer comes from. Desktop reads the
// desktop's animation switch (GSettings org.gnome.desktop.interface
// enable-animations: off asks for reduced motion); the others fix the answer,
// Unreadable as a read that fails.
enum class SystemMotion { Desktop, Reduce, Full, Unreadable };

struct DeviceInfoOptions {
  int systemMemoryMB = -1;  // MB; default -1 = MemTotal of /proc/meminfo
  int processorCount = -1;  // processors; default -1 = what the standard library reports
  int screenWidth = 1080;   // pixels; default 1080
  int screenHeight = 2340;  // pixels; default 2340
  // Seconds from an orientation change to the screen's new size, as a phone
  // takes a moment to turn; 0 turns at once, ScreenNeverTurns keeps the size.
  double screenTurnSeconds = 0.3;  // default 0.3
  SystemMotion motion = SystemMotion::Desktop;  // default: the desktop's setting
  float dotsPerInch = 0;  // the screen's density; default 0 = unknown
  // In pixels, origin bottom left; default unset = the whole screen. One that
  // is empty or reaches outside the screen is refused (logged).
  std::optional<Rect> safeArea = std::nullopt;
};

// A turn delay under which the screen keeps its size whatever orientation is set.
inline constexpr double ScreenNeverTurns = std::numeric_limits<double>::infinity();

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
  // The screen's density in dots per inch; 0 when unknown.
  float dotsPerInch() const { return dotsPerInch_; }
  // False (and logged) for a negative or NaN density; the old one stays.
  bool SetDotsPerInch(float dotsPerInch);

  // The orientation last set. Setting one of the four fixed orientations
  // turns the screen to it screenTurnDelay() seconds later (at the first
  // frame whose time reaches it): width and height swap when the turn is a
  // quarter, and a safe area that was set turns with the screen. A later
  // setting replaces a turn still waiting; AutoRotation turns nothing (the
  // headless device is held as it is).
  ScreenOrientation orientation() const { return orientation_; }
  void SetOrientation(ScreenOrientation orientation);
  double screenTurnDelay() const { return turnSeconds_; }
  // False (and logged) for a negative or NaN delay; the old one stays.
  bool SetScreenTurnDelay(double seconds);
  bool screenTurnPending() const { return turnPending_; }
  // The engine's unscaled time at the start of each frame; finishes a turn that is due.
  void AdvanceTime(double nowSeconds);
  AutorotationAllowed& autorotation() { return autorotation_; }
  const AutorotationAllowed& autorotation() const { return autorotation_; }

  // Frames per second the game asks for; -1 (the default) or any value <= 0
  // means the platform's default rate.
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }

  // Whether the system asks for reduced motion, read anew at every call;
  // nothing when it cannot tell (no desktop schema, a failed read). Callers
  // cache it: every call counts in systemMotionReads().
  std::optional<bool> ReadSystemReducesMotion();
  int systemMotionReads() const { return motionReads_; }
  SystemMotion systemMotion() const { return motion_; }
  void SetSystemMotion(SystemMotion motion) { motion_ = motion; }

  QualitySettings& quality() { return quality_; }
  const QualitySettings& quality() const { return quality_; }

  // A random identifier made on first use and kept in the data folder
  // ("device_id"), so it stays the same across runs: 32 lower-case hex digits.
  // Random rather than derived from the machine, so it tells nothing about it.
  const std::string& deviceUniqueIdentifier();

 private:
  void FinishTurn();
  void SetStartingSafeArea(Rect areaPx);

  const DataFolder* folder_ = nullptr;
  int systemMemoryMB_ = 0;
  int processorCount_ = 0;
  int screenWidth_ = 1080;
  int screenHeight_ = 2340;
  float dotsPerInch_ = 0;
  bool safeAreaSet_ = false;
  Rect safeArea_;
  ScreenOrientation orientation_ = ScreenOrientation::Portrait;
  ScreenOrientation shown_ = ScreenOrientation::Portrait;  // what the screen's size and safe area follow
  double turnSeconds_ = 0.3;
  double now_ = 0;
  double turnRequestedAt_ = 0;
  bool turnPending_ = false;
  AutorotationAllowed autorotation_;
  int targetFrameRate_ = -1;
  QualitySettings quality_;
  SystemMotion motion_ = SystemMotion::Desktop;
  int motionReads_ = 0;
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
