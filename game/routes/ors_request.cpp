/*
 * Builds the POST for a walking route as plain text and sends nothing itself. BuildOrsRouteRequest
 * tests the key before it joins address, headers and body, so a caller gets either a complete
 * request or none.
 */
#include "game/routes/ors_request.h"

#include "game/routes/routing_service_number_text.h"

namespace kemu {
namespace {

std::string SinBarrasFinales(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::string RewriteOrsHost(const std::string& url, const OrsSettings& s) {
  const std::string& host = s.orsDefaultHost;
  // Searching backwards from position 0 can match only at the start, so a host further inside the
  // url is left alone. With host "H" and base "B//", "H/v2" becomes "B/v2".
  if (url.empty() || s.orsBaseUrl.empty() || host.empty() || url.rfind(host, 0) != 0) return url;
  return SinBarrasFinales(s.orsBaseUrl) + url.substr(host.size());
}

std::string OrsDirectionsUrl(const OrsSettings& s) {
  const std::string base = s.orsBaseUrl.empty() ? s.orsDefaultHost : s.orsBaseUrl;
  return SinBarrasFinales(base) + OrsDirectionsPath;
}

std::string OrsRouteBody(GeoPoint start, GeoPoint end) {
  return "{\"coordinates\":[[" + ShortestRoundTripText(start.lon) + "," + ShortestRoundTripText(start.lat) + "],[" +
         ShortestRoundTripText(end.lon) + "," + ShortestRoundTripText(end.lat) + "]]}";
}

std::optional<OrsRouteRequest> BuildOrsRouteRequest(const OrsSettings& s, GeoPoint start, GeoPoint end) {
  if (!TieneOrsApiKey(s)) return std::nullopt;
  OrsRouteRequest request;
  request.url = OrsDirectionsUrl(s);
  request.headers = {{"Authorization", s.orsApiKey}, {"Content-Type", "application/json"}};
  request.body = OrsRouteBody(start, end);
  return request;
}

}  // namespace kemu
