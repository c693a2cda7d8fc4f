#pragma once
// The routing-service request for a walking route: address, headers and the
// exact body text.

#include <optional>
#include <string>

#include "engine/net/http_request.h"
#include "game/routes/geo_point.h"
#include "game/routes/ors_settings.h"

namespace kemu {

// The directions path of the walking profile, appended to the host.
inline constexpr const char* OrsDirectionsPath = "/v2/directions/foot-walking";

struct OrsRouteRequest {
  std::string url;              // POST address
  engine::HttpHeaders headers;  // "Authorization" (the key as is) and "Content-Type"
  std::string body;             // {"coordinates":[[lon,lat],[lon,lat]]}
};

// `url` with the default host replaced by `orsBaseUrl` (trailing "/" dropped)
// when both are set and `url` begins with the default host; else `url`.
std::string RewriteOrsHost(const std::string& url, const OrsSettings& settings);

// The POST address: the base address (or the default host when empty) plus the path.
std::string OrsDirectionsUrl(const OrsSettings& settings);

// Longitude first in each pair, shortest round-trip numbers, no blanks.
std::string OrsRouteBody(GeoPoint start, GeoPoint end);

// The whole request; nullopt without a usable key, so a placeholder can never go out.
std::optional<OrsRouteRequest> BuildOrsRouteRequest(const OrsSettings& settings, GeoPoint start, GeoPoint end);

}  // namespace kemu
