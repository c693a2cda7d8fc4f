#pragma once
// Whether the device can reach a network, as the operating system sees it:
// a phone engine reports one of three states. On Linux the answer comes from
// the interface that carries the default route (IPv4 or IPv6) being up and
// running; a mobile-broadband interface counts as carrier data. It says nothing
// about whether a given server answers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Reachability {
  NotReachable,
  ReachableViaCarrierDataNetwork,
  ReachableViaLocalAreaNetwork,
};

const char* ToString(Reachability reachability);

// One interface as getifaddrs reports it.
struct NetworkInterfaceInfo {
  std::string name;       // e.g. "eth0", "wlan0", "wwan0"; default empty
  bool up = false;        // IFF_UP; default false
  bool running = false;   // IFF_RUNNING (carrier present); default false
  bool loopback = false;  // IFF_LOOPBACK; default false
};

class NetworkReachability {
 public:
  // The forced state when one is set, else the state read from the system now.
  static Reachability Current();

  // Tests and the start-up reset: force a state, or (nullopt) read the system again.
  static void Force(std::optional<Reachability> state);

  // The decision itself. `ipv4Routes` is the text of /proc/net/route,
  // `ipv6Routes` that of /proc/net/ipv6_route; either may be empty.
  static Reachability Classify(const std::vector<NetworkInterfaceInfo>& interfaces, std::string_view ipv4Routes,
                               std::string_view ipv6Routes);

  // Interface names that mean mobile broadband (ww*, rmnet*, ccmni*, ppp*).
  static bool IsCarrierInterface(std::string_view name);
};

}  // namespace engine
