/*
 * Parses the answer, picks its first route and walks segments and steps in order, copying one
 * slice of the point list per usable step. A single street name is carried through the whole walk,
 * across segment borders too, so the visiting order matters. Each JSON level has its type checked
 * before use, and a wrong shape is skipped or yields no pieces.
 */
#include "game/routes/named_street_polylines.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/base/log.h"

namespace kemu {
namespace {

using nlohmann::json;

// The first route of either answer shape, or null.
const json* FirstRoute(const json& root) {
  if (!root.is_object()) return nullptr;
  // A "routes" array decides the matter even when empty: the answer is then null and "features" is
  // not tried.
  if (const auto routes = root.find("routes"); routes != root.end() && routes->is_array()) {
    return routes->empty() ? nullptr : &routes->front();
  }
  const auto features = root.find("features");
  if (features == root.end() || !features->is_array() || features->empty()) return nullptr;
  const json& feature = features->front();
  if (!feature.is_object()) return nullptr;
  const auto properties = feature.find("properties");
  return properties != feature.end() ? &*properties : nullptr;
}

// -1 covers a missing, non-integer, negative or too large entry, and TakeStep drops the step on
// it.
int IndexAt(const json& list, size_t i) {
  if (i >= list.size() || !list[i].is_number_integer()) return -1;
  const auto value = list[i].get<long long>();
  return value >= 0 && value <= INT32_MAX ? static_cast<int>(value) : -1;
}

void TakeStep(const json& step, std::string& name, std::span<const GeoPoint> allPoints,
              std::vector<GeoPolyline>& pieces) {
  if (!step.is_object()) return;
  // Taken before the index checks, so a step without usable points still hands its name to the
  // next one.
  if (const auto n = step.find("name"); n != step.end() && n->is_string()) {
    name = n->get<std::string>();
  }
  const auto wayPoints = step.find("way_points");
  if (wayPoints == step.end() || !wayPoints->is_array() || wayPoints->size() < 2) return;
  const int a = IndexAt(*wayPoints, 0);
  const int b = IndexAt(*wayPoints, 1);
  if (name.empty() || name == "-") return;
  // With a >= 0 and a < b, only b needs the upper check. The pair [2, 5] copies four points, since
  // b + 1 makes the end inclusive.
  if (a < 0 || a >= b || b >= static_cast<int>(allPoints.size())) return;
  pieces.emplace_back(allPoints.begin() + a, allPoints.begin() + b + 1);
}

}  // namespace

std::vector<GeoPolyline> ExtractNamedStreetPolylines(std::string_view answerJson, std::span<const GeoPoint> allPoints) {
  std::vector<GeoPolyline> pieces;
  if (answerJson.empty() || allPoints.empty()) return pieces;
  const json root = json::parse(answerJson, nullptr, false);
  if (root.is_discarded()) {
    engine::Log::Warning(
        "[RouteGuideManager] La respuesta de rutas no es JSON valido; no se extraen tramos de "
        "calle con nombre.");
    return pieces;
  }
  const json* route = FirstRoute(root);
  if (route == nullptr || !route->is_object()) return pieces;
  const auto segments = route->find("segments");
  if (segments == route->end() || !segments->is_array()) return pieces;
  std::string name;
  for (const json& segment : *segments) {
    if (!segment.is_object()) continue;
    const auto steps = segment.find("steps");
    if (steps == segment.end() || !steps->is_array()) continue;
    for (const json& step : *steps) TakeStep(step, name, allPoints, pieces);
  }
  return pieces;
}

}  // namespace kemu
