/*
 * Reports the machine's facts and holds the quality and screen settings as plain data. Facts and
 * ReadProcMemory look first for an override in the shared state; without one, the facts are
 * measured afresh on each call and the memory read returns nothing.
 */
#include "game/core/kemu_device_port.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <thread>
#include <utility>

namespace kemu {
namespace {

struct PortState {
  std::optional<KemuDeviceFacts> factsOverride;
  std::function<std::optional<KemuProcMemory>()> procReader;
  KemuDeviceSettings settings;
};

PortState& State() {
  static PortState state;
  return state;
}

KemuDeviceFacts MachineFacts() {
  KemuDeviceFacts f;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 on failure, which leaves the RAM at 0, meaning unknown. The product is
  // widened first so it cannot overflow a 32-bit long: 2097152 pages of 4096 bytes give 8192 MB.
  if (pages > 0 && pageSize > 0)
    f.systemMemoryMB = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
  // hardware_concurrency may return 0, which matches the field's value for unknown.
  f.processorCount = static_cast<int>(std::thread::hardware_concurrency());
  utsname u{};
  f.deviceModel = uname(&u) == 0 ? std::string(u.sysname) + " " + u.machine : "desktop";
  f.graphicsDeviceName = "headless";
  f.graphicsDeviceType = "Null";
  return f;
}

}  // namespace

const char* ScreenOrientationName(ScreenOrientation o) {
  switch (o) {
    case ScreenOrientation::Portrait: return "Portrait";
    case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight: return "LandscapeRight";
    case ScreenOrientation::AutoRotation: return "AutoRotation";
  }
  return "Unknown";
}

KemuDeviceFacts KemuDevicePort::Facts() {
  const auto& o = State().factsOverride;
  return o ? *o : MachineFacts();
}

void KemuDevicePort::OverrideFacts(std::optional<KemuDeviceFacts> facts) { State().factsOverride = std::move(facts); }

KemuDeviceSettings& KemuDevicePort::Settings() { return State().settings; }

// Without a memory sampler there is nothing to read: samples stay invalid, as
// they must on a platform that cannot measure.
std::optional<KemuProcMemory> KemuDevicePort::ReadProcMemory() {
  const auto& reader = State().procReader;
  return reader ? reader() : std::nullopt;
}

void KemuDevicePort::OverrideProcMemory(std::function<std::optional<KemuProcMemory>()> reader) {
  State().procReader = std::move(reader);
}

// Only the settings are reset; facts and memory overrides stay in place.
void KemuDevicePort::ResetStatics() { State().settings = KemuDeviceSettings{}; }

}  // namespace kemu
