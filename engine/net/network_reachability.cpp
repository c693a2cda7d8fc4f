/*
 * Works out which kind of network carries a default route. Current returns the forced state if
 * there is one; otherwise it reads the interfaces and both route tables and hands them to
 * Classify, which decides from its arguments alone. Input that cannot be read arrives empty and so
 * counts as no network. The forced state is one atomic for the whole process.
 */
#include "engine/net/network_reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "engine/base/process_resets.h"

namespace engine {
namespace {

constexpr unsigned kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned kRouteReject = 0x0200;  // RTF_REJECT: a route that refuses traffic

// Holds -1 or the number of a Reachability value. The enumerators start at 0, so -1 collides with
// none.
std::atomic<int>& Forced() {
  static std::atomic<int> forced{-1};  // -1: read the system
  return forced;
}

// A forced state is a test's or a start-up option's: the next engine reads the system again.
[[maybe_unused]] const bool kReset =
    ProcessResets::Add("NetworkReachability", [] { NetworkReachability::Force(std::nullopt); });

// Text that is no hexadecimal number, or too large, makes stoul throw. The 0 returned then lacks
// the up bit, so UsableRoute turns the route down.
unsigned ParseHexFlags(const std::string& text) {
  try {
    return static_cast<unsigned>(std::stoul(text, nullptr, 16));
  } catch (...) {
    return 0;
  }
}

// An empty field does not count as zero; "00000000" and "00" do.
bool AllZeros(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; });
}

// Flags "0003" have the up bit and pass; "0201" is up but rejecting and fails.
bool UsableRoute(unsigned flags) { return (flags & kRouteUp) != 0 && (flags & kRouteReject) == 0; }

// /proc/net/route: Iface Destination Gateway Flags RefCnt Use Metric Mask ...
// (hexadecimal fields, one header line).
void AddIpv4Defaults(std::string_view table, std::vector<std::string>& names) {
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags, refCount, use, metric, mask;
    // Short or blank lines are skipped.
    if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) continue;
    if (AllZeros(destination) && AllZeros(mask) && UsableRoute(ParseHexFlags(flags))) names.push_back(iface);
  }
}

// /proc/net/ipv6_route: destination, prefix length, source, prefix length,
// next hop, metric, reference count, use, flags, device (no header line).
void AddIpv6Defaults(std::string_view table, std::vector<std::string>& names) {
  std::istringstream lines{std::string(table)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags, device;
    if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCount >> use >> flags >>
          device))
      continue;
    // Here the prefix length plays the mask's part: "00" is a default route, "01" is not. An
    // interface with defaults in both tables is listed twice, which only makes Classify test it
    // again.
    if (AllZeros(destination) && AllZeros(prefix) && device != "lo" && UsableRoute(ParseHexFlags(flags)))
      names.push_back(device);
  }
}

std::string ReadFile(const char* path) {
  std::ifstream file(path);
  std::ostringstream text;
  // Reads to the end without asking for a size, since files under /proc report 0. A file that
  // cannot be opened adds nothing and gives an empty string.
  text << file.rdbuf();
  return text.str();
}

// getifaddrs lists an interface once per address; its flags are the same in each.
std::vector<NetworkInterfaceInfo> ReadInterfaces() {
  std::vector<NetworkInterfaceInfo> interfaces;
  ifaddrs* list = nullptr;
  // With no interfaces, Classify finds none of the routed names and answers NotReachable.
  if (getifaddrs(&list) != 0) return interfaces;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name == nullptr) continue;
    // Keeps the first entry of each name, so the result holds one element per interface.
    const auto known = std::find_if(interfaces.begin(), interfaces.end(),
                                    [&](const auto& info) { return info.name == entry->ifa_name; });
    if (known != interfaces.end()) continue;
    interfaces.push_back({entry->ifa_name, (entry->ifa_flags & IFF_UP) != 0, (entry->ifa_flags & IFF_RUNNING) != 0,
                          (entry->ifa_flags & IFF_LOOPBACK) != 0});
  }
  // The names were copied into strings, so nothing points into the list any more.
  freeifaddrs(list);
  return interfaces;
}

}  // namespace

const char* ToString(Reachability reachability) {
  switch (reachability) {
    case Reachability::NotReachable:
      return "NotReachable";
    case Reachability::ReachableViaCarrierDataNetwork:
      return "ReachableViaCarrierDataNetwork";
    case Reachability::ReachableViaLocalAreaNetwork:
      return "ReachableViaLocalAreaNetwork";
  }
  // Reached only by a number outside the enumeration, for instance from a cast.
  return "Unknown";
}

Reachability NetworkReachability::Current() {
  const int forced = Forced().load();
  if (forced >= 0) return static_cast<Reachability>(forced);
  // Nothing is cached: each unforced call reads the system again.
  return Classify(ReadInterfaces(), ReadFile("/proc/net/route"), ReadFile("/proc/net/ipv6_route"));
}

void NetworkReachability::Force(std::optional<Reachability> state) {
  Forced().store(state ? static_cast<int>(*state) : -1);
}

// Gathers the interfaces with a default route, then looks for a usable one. With wwan0 and wlan0
// both routed and running, wwan0 only sets `carrier` and wlan0 then decides for the local network,
// whatever their order.
Reachability NetworkReachability::Classify(const std::vector<NetworkInterfaceInfo>& interfaces,
                                           std::string_view ipv4Routes, std::string_view ipv6Routes) {
  std::vector<std::string> routed;
  AddIpv4Defaults(ipv4Routes, routed);
  AddIpv6Defaults(ipv6Routes, routed);
  bool carrier = false;
  for (const std::string& name : routed) {
    const auto info = std::find_if(interfaces.begin(), interfaces.end(), [&](const auto& i) { return i.name == name; });
    // A route alone is not enough: its interface must be known, up, running and no loopback.
    if (info == interfaces.end() || !info->up || !info->running || info->loopback) continue;
    // A local network wins over carrier data, as a phone prefers its Wi-Fi.
    if (!IsCarrierInterface(name)) return Reachability::ReachableViaLocalAreaNetwork;
    // Remembered rather than returned, because a later route may still lead to a local network.
    carrier = true;
  }
  return carrier ? Reachability::ReachableViaCarrierDataNetwork : Reachability::NotReachable;
}

bool NetworkReachability::IsCarrierInterface(std::string_view name) {
  // Case matters and only the start counts: "wwan0" matches "ww", "wlan0" matches nothing.
  for (std::string_view prefix : {"ww", "rmnet", "ccmni", "ppp"})
    if (name.starts_with(prefix)) return true;
  return false;
}

}  // namespace engine
