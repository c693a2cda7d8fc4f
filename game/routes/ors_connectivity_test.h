#pragma once
// The routing connectivity test: a tester's check of what the phone can reach.
// It probes a public web page, the map tile provider's zoom-0 tile and the
// routing service's public host, then sends one exchange down the routing
// path itself, and builds a report line by line. It neither counts against the
// routing budget nor reports traffic to the connectivity service.

#include <functional>
#include <string>

#include "engine/scene/routine.h"

namespace kemu {

struct OrsConnectivityTestSettings {
  std::string webPageUrl = "https://www.wikipedia.org/";            // public web page probed first
  std::string tileProviderHost = "https://tile.openstreetmap.org";  // tile provider; its "/0/0/0.png" is probed
  std::string orsDefaultHost = "https://api.openrouteservice.org";  // the routing service's public host
  double probeTimeoutSec = 8;                                       // each probe's time limit, seconds; default 8
  double routingWaitSec = 9;              // longest wait for the routing exchange, unscaled seconds; default 9
  std::string engineName = "KemuEngine";  // for the user agent
  std::string platformName = "Linux";     // for the user agent
};

// "KemuOrvalia/1.0 (<engine>; <platform>)".
std::string OrsConnectivityUserAgent(const OrsConnectivityTestSettings& settings);

// The test routine: `report` is called with the "testing" notice first, then
// once more with the whole report.
engine::Routine RunOrsConnectivityTest(OrsConnectivityTestSettings settings,
                                       std::function<void(const std::string&)> report);

}  // namespace kemu
