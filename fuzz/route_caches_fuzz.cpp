// The route guide's caches are JSON records kept in the preference file, where
// they outlive app versions and can be damaged: a stored value loads whole or
// not at all, and what loads is written back in a form that loads the same.

#include <cmath>

#include "fuzz/fuzz_support.h"
#include "game/routes/route_caches.h"

namespace {

void CheckPoints(const kemu::GeoPolyline& points) {
  for (const kemu::GeoPoint& p : points)
    fuzzing::Require(std::isfinite(p.lat) && std::isfinite(p.lon) && std::fabs(p.lat) <= 90 && std::fabs(p.lon) <= 180,
                     "a cached point is a finite position on the globe");
}

void CheckPointList(std::string_view text) {
  const kemu::PointListRead read = kemu::ParsePointList(text);
  fuzzing::Require((read.status == kemu::CacheReadStatus::Corrupt) != read.error.empty(),
                   "only a damaged value is an error, and it says why");
  if (read.status != kemu::CacheReadStatus::Loaded) return;
  CheckPoints(read.points);
  std::string error;
  const kemu::PointListRead again = kemu::ParsePointList(kemu::PointListToJson(read.points, error));
  fuzzing::Require(
      error.empty() && again.status == kemu::CacheReadStatus::Loaded && again.points.size() == read.points.size(),
      "a point list written back loads the same");
}

void CheckPolylineGroup(std::string_view text) {
  const kemu::PolylineGroupRead read = kemu::ParsePolylineGroup(text);
  fuzzing::Require((read.status == kemu::CacheReadStatus::Corrupt) != read.error.empty(),
                   "only a damaged value is an error, and it says why");
  if (read.status != kemu::CacheReadStatus::Loaded) return;
  for (const kemu::GeoPolyline& line : read.polylines) CheckPoints(line);
  std::string error;
  const kemu::PolylineGroupRead again = kemu::ParsePolylineGroup(kemu::PolylineGroupToJson(read.polylines, error));
  fuzzing::Require(
      error.empty() && again.status == kemu::CacheReadStatus::Loaded && again.polylines.size() == read.polylines.size(),
      "a polyline group written back loads the same");
  for (std::size_t i = 0; i < read.polylines.size(); ++i)
    fuzzing::Require(again.polylines[i].size() == read.polylines[i].size(), "each polyline keeps its points");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::AsText(data, size);
  CheckPointList(text);
  CheckPolylineGroup(text);
  return 0;
}
