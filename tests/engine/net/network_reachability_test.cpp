/*
 * Checks how reachability is derived from a list of interfaces and the text of the IPv4 and IPv6
 * route tables, and how a forced state overrides it. The helpers build single table rows in the
 * layout Linux uses, and the cases join them into whole tables for Classify. Since everything is
 * passed in as arguments, those cases do not depend on the network of the machine; only the last
 * test asks the real system.
 */
#include "engine/net/network_reachability.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr const char* kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Destination and mask are both zero, which makes this the default route. Flags are hexadecimal
// bits: 0003 is up (1) plus gateway (2), so 0002 describes a route that is down.
std::string Ipv4Default(const std::string& iface, const char* flags = "0003") {
  return iface + "\t00000000\t0101A8C0\t" + flags + "\t0\t0\t100\t00000000\t0\t0\t0\n";
}

std::string Ipv4Subnet(const std::string& iface) {
  return iface + "\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
}

// The zero destination with prefix length 00 marks the default route. Flags and device come last
// here, while an IPv4 row starts with the interface.
std::string Ipv6Default(const std::string& device, const char* flags = "00000003") {
  return "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
         "fe800000000000000000000000000001 00000400 00000001 00000000 " +
         std::string(flags) + " " + device + "\n";
}

TEST(NetworkReachabilityTest, FollowsTheInterfaceOfTheDefaultRoute) {
  const NetworkInterfaceInfo lo{"lo", true, true, true};
  const NetworkInterfaceInfo eth{"eth0", true, true, false};
  // Shares the name eth0 with the entry above, so the same route row matches it and only the
  // second flag makes the difference.
  const NetworkInterfaceInfo ethNoCable{"eth0", true, false, false};
  const NetworkInterfaceInfo wlan{"wlan0", true, true, false};
  const NetworkInterfaceInfo wwan{"wwan0", true, true, false};
  const std::string header = kRouteHeader;
  struct Case {
    const char* name;
    std::vector<NetworkInterfaceInfo> interfaces;
    std::string ipv4, ipv6;
    Reachability expected;
  };
  const Case cases[] = {
      {"ethernet default route",
       {lo, eth},
       header + Ipv4Default("eth0"),
       "",
       Reachability::ReachableViaLocalAreaNetwork},
      {"mobile broadband only",
       {lo, wwan},
       header + Ipv4Default("wwan0"),
       "",
       Reachability::ReachableViaCarrierDataNetwork},
      {"local network wins over carrier",
       {lo, wwan, wlan},
       header + Ipv4Default("wwan0") + Ipv4Default("wlan0"),
       "",
       Reachability::ReachableViaLocalAreaNetwork},
      {"subnet route only", {lo, eth}, header + Ipv4Subnet("eth0"), "", Reachability::NotReachable},
      {"cable unplugged", {lo, ethNoCable}, header + Ipv4Default("eth0"), "", Reachability::NotReachable},
      {"route down", {lo, eth}, header + Ipv4Default("eth0", "0002"), "", Reachability::NotReachable},
      {"route to a vanished interface", {lo}, header + Ipv4Default("eth0"), "", Reachability::NotReachable},
      {"IPv6 only", {lo, wlan}, header, Ipv6Default("wlan0"), Reachability::ReachableViaLocalAreaNetwork},
      {"IPv6 reject route on lo", {lo, eth}, header, Ipv6Default("lo", "00200200"), Reachability::NotReachable},
      {"nothing readable", {}, "", "", Reachability::NotReachable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NetworkReachability::Classify(c.interfaces, c.ipv4, c.ipv6), c.expected);
  }
}

TEST(NetworkReachabilityTest, ForcedStateWinsUntilCleared) {
  // Read before anything is forced, to compare with at the end; this expects the machine's own
  // network to stay the same during the test.
  const Reachability fromSystem = NetworkReachability::Current();
  NetworkReachability::Force(Reachability::ReachableViaCarrierDataNetwork);
  EXPECT_EQ(NetworkReachability::Current(), Reachability::ReachableViaCarrierDataNetwork);
  NetworkReachability::Force(Reachability::NotReachable);
  EXPECT_EQ(NetworkReachability::Current(), Reachability::NotReachable);
  // An empty optional clears the override. It is not tied to an object, so leaving it set would
  // reach later tests in the same process.
  NetworkReachability::Force(std::nullopt);
  EXPECT_EQ(NetworkReachability::Current(), fromSystem);
}

}  // namespace
}  // namespace engine
