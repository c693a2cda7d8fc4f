/*
 * Holds the facts about the device that the engine reads: memory, processors, screen, safe area,
 * motion preference and an identifier. Options given at construction win over measured values, and
 * setters that check their input refuse bad values with a warning and keep the old ones. A change
 * of orientation is a request that takes effect when the delay has passed, driven by AdvanceTime;
 * the screen size and safe area change only then. The static Device functions at the end give
 * access to the installed instance, or to a stand-by with defaults.
 */
#include "engine/device/device_info.h"

#include "engine/base/log.h"
#include "engine/device/desktop_motion_setting.h"
#include "engine/device/proc_files.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <thread>
#include <utility>

namespace engine {
namespace {

constexpr std::string_view kDeviceIdFile = "device_id";
constexpr size_t kDeviceIdLength = 32;

// Accepts exactly what NewDeviceId writes: 32 lower-case hex digits. A trailing line break or an
// upper-case digit makes a stored identifier malformed.
bool IsDeviceId(std::string_view text) {
  if (text.size() != kDeviceIdLength) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string NewDeviceId() {
  std::random_device random;
  std::string id;
  while (id.size() < kDeviceIdLength) {
    char hex[9];
    // Padding to 8 digits makes every draw add the same length, so four draws fill the 32; hex has
    // one more byte for the final zero.
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(random()));
    id += hex;
  }
  return id.substr(0, kDeviceIdLength);
}

int SystemMemoryMB() {
  std::array<char, 4096> buffer;  // MemTotal is the file's first line
  const std::optional<std::string_view> text = ReadProcFileInto("/proc/meminfo", buffer);
  const int megabytes = text ? DeviceInfo::MemTotalMB(*text) : 0;
  // 0 covers an unreadable file, a missing field and less than one megabyte alike.
  if (megabytes <= 0) Log::Warning("[Device] Could not read MemTotal from /proc/meminfo; the RAM size is unknown (0).");
  return megabytes;
}

// Quarter turns counter-clockwise from portrait; AutoRotation has none.
int QuarterTurns(ScreenOrientation o) {
  switch (o) {
    case ScreenOrientation::Portrait:
      return 0;
    case ScreenOrientation::LandscapeLeft:
      return 1;
    case ScreenOrientation::PortraitUpsideDown:
      return 2;
    case ScreenOrientation::LandscapeRight:
      return 3;
    case ScreenOrientation::AutoRotation:
      break;
  }
  // Tells SetOrientation that there is no fixed position to turn to.
  return -1;
}

}  // namespace

const char* ToString(ScreenOrientation orientation) {
  switch (orientation) {
    case ScreenOrientation::Portrait:
      return "Portrait";
    case ScreenOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight:
      return "LandscapeRight";
    case ScreenOrientation::AutoRotation:
      return "AutoRotation";
  }
  return "?";
}

// A negative memory size or processor count asks for the real one to be measured. The screen size
// must be set before the safe area, which is checked against it.
DeviceInfo::DeviceInfo(DeviceInfoOptions options, const DataFolder* folder) : folder_(folder) {
  systemMemoryMB_ = options.systemMemoryMB >= 0 ? options.systemMemoryMB : SystemMemoryMB();
  processorCount_ =
      options.processorCount >= 0 ? options.processorCount : static_cast<int>(std::thread::hardware_concurrency());
  if (!SetScreenSize(options.screenWidth, options.screenHeight)) SetScreenSize(1080, 2340);
  SetScreenTurnDelay(options.screenTurnSeconds);
  motion_ = options.motion;
  SetDotsPerInch(options.dotsPerInch);
  if (options.safeArea) SetStartingSafeArea(*options.safeArea);
}

void DeviceInfo::SetStartingSafeArea(Rect areaPx) {
  // On a 1080 x 2340 screen an area with y 100 and height 2200 ends at 2300 and passes; with y 200
  // it would end at 2400 and be refused. A NaN in any field fails its comparison and is refused
  // too.
  const bool inside = areaPx.width > 0 && areaPx.height > 0 && areaPx.x >= 0 && areaPx.y >= 0 &&
                      areaPx.xMax() <= static_cast<float>(screenWidth_) &&
                      areaPx.yMax() <= static_cast<float>(screenHeight_);
  if (!inside) {
    Log::Warning("[Device] Safe area refused: it must be a non-empty rectangle inside the " +
                 std::to_string(screenWidth_) + " x " + std::to_string(screenHeight_) +
                 " screen; the whole screen is used.");
    return;
  }
  SetSafeArea(areaPx);
}

bool DeviceInfo::SetDotsPerInch(float dotsPerInch) {
  // NaN is not below 0, so the finite test is what refuses it.
  if (!std::isfinite(dotsPerInch) || dotsPerInch < 0) {
    Log::Warning("[Device] Screen density " + std::to_string(dotsPerInch) +
                 " dpi refused: it must be 0 (unknown) or a finite number of dots per inch.");
    return false;
  }
  dotsPerInch_ = dotsPerInch;
  return true;
}

std::optional<bool> DeviceInfo::ReadSystemReducesMotion() {
  // Counts every request, including those answered by a fixed setting without asking the desktop.
  ++motionReads_;
  switch (motion_) {
    case SystemMotion::Reduce:
      return true;
    case SystemMotion::Full:
      return false;
    case SystemMotion::Unreadable:
      return std::nullopt;
    case SystemMotion::Desktop:
      break;
  }
  return ReadDesktopReducesMotion();
}

int DeviceInfo::MemTotalMB(std::string_view meminfoText) {
  const std::optional<std::int64_t> kilobytes = ParseProcFieldKB(meminfoText, "MemTotal");
  if (!kilobytes) return 0;
  // Rounds down: 8000000 kB gives 7812 MB. The division is done in 64 bits and the result capped,
  // so the narrowing to int cannot overflow.
  const std::int64_t megabytes = *kilobytes / 1024;
  return megabytes > INT32_MAX ? INT32_MAX : static_cast<int>(megabytes);
}

bool DeviceInfo::SetScreenSize(int widthPx, int heightPx) {
  if (widthPx <= 0 || heightPx <= 0) {
    Log::Warning("[Device] Screen size " + std::to_string(widthPx) + " x " + std::to_string(heightPx) +
                 " refused: both sides must be positive pixels.");
    return false;
  }
  screenWidth_ = widthPx;
  screenHeight_ = heightPx;
  return true;
}

// Until an area is set, the whole screen is worked out on each call and so follows every change of
// size.
Rect DeviceInfo::safeArea() const {
  if (safeAreaSet_) return safeArea_;
  return Rect{0, 0, static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)};
}

void DeviceInfo::SetSafeArea(Rect areaPx) {
  safeArea_ = areaPx;
  safeAreaSet_ = true;
}

bool DeviceInfo::SetScreenTurnDelay(double seconds) {
  // Written as a negation so that NaN, for which every comparison is false, is refused as well.
  if (!(seconds >= 0)) {
    Log::Warning("[Device] Screen turn delay " + std::to_string(seconds) +
                 " s refused: it must be 0 or more seconds (ScreenNeverTurns for a screen that keeps its size).");
    return false;
  }
  turnSeconds_ = seconds;
  return true;
}

void DeviceInfo::SetOrientation(ScreenOrientation orientation) {
  orientation_ = orientation;
  // Asking for the orientation already shown, or for AutoRotation, also cancels a turn that was
  // still waiting.
  turnPending_ = QuarterTurns(orientation) >= 0 && orientation != shown_ && turnSeconds_ != ScreenNeverTurns;
  // A new request starts the delay again, counted from the time last given to AdvanceTime.
  turnRequestedAt_ = now_;
  // Without a delay the new size is in place when this call returns, not at the next AdvanceTime.
  if (turnPending_ && turnSeconds_ == 0) FinishTurn();
}

void DeviceInfo::AdvanceTime(double nowSeconds) {
  now_ = nowSeconds;
  // With a delay of 0.5 s, a turn requested at 10.0 happens at the first call with 10.5 or more.
  if (turnPending_ && now_ - turnRequestedAt_ >= turnSeconds_) FinishTurn();
}

// The screen's edges move round by the turn: what was the top of a portrait
// screen is the left of one turned a quarter counter-clockwise, so the set
// safe area keeps clear of the same notch.
void DeviceInfo::FinishTurn() {
  turnPending_ = false;
  // Adding 4 keeps the difference from going negative: from LandscapeRight (3) to Portrait (0) is
  // 1 quarter turn.
  const int turns = (QuarterTurns(orientation_) - QuarterTurns(shown_) + 4) % 4;
  shown_ = orientation_;
  const auto w = static_cast<float>(screenWidth_);
  const auto h = static_cast<float>(screenHeight_);
  // Insets in the order left, bottom, right, top.
  const Rect area = safeArea();
  const float old[4] = {area.x, area.y, w - area.xMax(), h - area.yMax()};
  float inset[4];
  // A 1080 x 2340 portrait screen with 100 pixels kept free at the top has insets 0, 0, 0, 100.
  // One turn moves the last to the front, giving 100, 0, 0, 0, and on the 2340 x 1080 screen the
  // area is x 100, y 0, 2240 x 1080.
  for (int i = 0; i < 4; ++i) inset[i] = old[(i - turns + 4) % 4];
  // A half turn keeps the sides as they are. The swap has to follow the reading of the old insets,
  // which are measured against the old size.
  if (turns % 2 == 1) std::swap(screenWidth_, screenHeight_);
  const auto nw = static_cast<float>(screenWidth_);
  const auto nh = static_cast<float>(screenHeight_);
  if (safeAreaSet_) safeArea_ = Rect{inset[0], inset[1], nw - inset[0] - inset[2], nh - inset[1] - inset[3]};
}

// Looked for in memory, then in the data folder, and made anew only when neither has a usable one.
// Once found or made it stays the same for the life of this object, even when it could not be
// stored.
const std::string& DeviceInfo::deviceUniqueIdentifier() {
  if (!deviceId_.empty()) return deviceId_;
  if (folder_ != nullptr) {
    const std::optional<std::string> stored = folder_->ReadText(kDeviceIdFile);
    if (stored && IsDeviceId(*stored)) return deviceId_ = *stored;
    if (stored) Log::Warning("[Device] The stored device identifier is malformed; a new one replaces it.");
  }
  deviceId_ = NewDeviceId();
  if (folder_ == nullptr || !folder_->WriteAtomic(kDeviceIdFile, deviceId_)) {
    Log::Warning("[Device] The device identifier could not be kept in the data folder; it changes at the next run.");
  }
  return deviceId_;
}

namespace {

// A local static is built at first use, so the slot is ready however early another static object
// asks for it.
ServiceSlot<DeviceInfo>& Slot() {
  static ServiceSlot<DeviceInfo> slot(
      "[Device] No device information is installed: defaults are answered and changes are dropped. "
      "Create the engine before reading device facts.");
  return slot;
}

}  // namespace

void Device::Use(DeviceInfo* info) { Slot().Use(info); }

DeviceInfo* Device::Current() { return Slot().Peek(); }

DeviceInfo& Device::Get() {
  if (DeviceInfo* info = Slot().Get()) return *info;
  static DeviceInfo fallback;
  // Reset on every call, so a change made through an earlier reference is gone at the next one.
  // All callers share this one object.
  fallback = DeviceInfo();
  return fallback;
}

}  // namespace engine
