// The street and route caches of the preference store.
#include <functional>

#include "engine/base/log.h"
#include "engine/store/preference_store.h"
#include "game/routes/street_graph_set.h"

namespace kemu {
namespace {

constexpr const char* kTag = "[RouteGuideManager] ";

void Warn(const char* what, const std::string& error) { engine::Log::Warning(std::string(kTag) + what + error); }

}  // namespace

// The token joins the key with the length and hash of the stored text, so a cache that is read
// again and again while it holds the same bad value logs one warning. If other bad text is later
// stored under the same key, the token differs and it is reported afresh.
void StreetGraphSet::ReportCorruptCache(const std::string& prefix, const std::string& key, const std::string& error) {
  const std::string stored = engine::Prefs::GetString(key);
  const std::string token =
      key + "|" + std::to_string(stored.size()) + "|" + std::to_string(std::hash<std::string>{}(stored));
  // insert returns false in its second member when the set already holds the token, which makes
  // this one step both the test and the record.
  if (!reportedCorrupt_.insert(token).second) return;
  engine::Log::Warning(std::string(kTag) + prefix + error + " (clave " + key + "; el valor se ignora).");
}

// Sorts a read into its outcomes for the three startup loads: Corrupt warns and gives false,
// Loaded gives true, and any other status gives false without a word, since an absent cache is no
// error. It touches only r.status and r.error, so point lists and polyline groups can share it. On
// false the callers return before assigning, which keeps whatever they already held in memory.
template <typename Read>
bool StreetGraphSet::LoadedCache(Read& r, const char* key, const char* warning) {
  if (r.status == CacheReadStatus::Corrupt) ReportCorruptCache(warning, key, r.error);
  return r.status == CacheReadStatus::Loaded;
}

void StreetGraphSet::LoadCachedRoute() {
  PointListRead r = ReadPointListPref(RouteCacheKeys::CachedStreetPrefsKey);
  if (!LoadedCache(r, RouteCacheKeys::CachedStreetPrefsKey, "No se pudo cargar cache de calle: ")) return;
  cachedStreet_ = std::move(r.points);
  engine::Log::Info(std::string(kTag) + "Cargados " + std::to_string(cachedStreet_.size()) +
                    " puntos de calle desde cache local.");
}

void StreetGraphSet::LoadCachedNamedStreetPolylines() {
  PolylineGroupRead r = ReadPolylineGroupPref(RouteCacheKeys::CachedNamedStreetsPrefsKey);
  if (!LoadedCache(r, RouteCacheKeys::CachedNamedStreetsPrefsKey, "No se pudo cargar cache de tramos con nombre: "))
    return;
  cachedNamed_ = std::move(r.polylines);
  engine::Log::Info(std::string(kTag) + "Cargados " + std::to_string(cachedNamed_.size()) +
                    " tramos de calle con nombre desde cache local.");
}

void StreetGraphSet::LoadCachedAreaStreetPolylines() {
  PolylineGroupRead r = ReadPolylineGroupPref(RouteCacheKeys::CachedAreaStreetsPrefsKey);
  if (!LoadedCache(r, RouteCacheKeys::CachedAreaStreetsPrefsKey, "No se pudo cargar cache de red de calles del area: "))
    return;
  // The network goes in through the replace method and not by a plain assignment as the two loads
  // above do. The count in the log is read back from the accessor, because r.polylines has been
  // moved from by then.
  ReplaceAreaStreetPolylines(std::move(r.polylines));
  engine::Log::Info(std::string(kTag) + "Cargada red de calles del area desde cache local (" +
                    std::to_string(AreaStreetPolylines().size()) + " calles).");
}

// Works in the order serialise, write, then memory. A failure in either of the first two steps
// leaves cachedStreet_ with its earlier points, so memory never runs ahead of what was stored.
void StreetGraphSet::SaveCachedRoute(const GeoPolyline& points) {
  std::string error;
  const std::string json = PointListToJson(points, error);
  // One string carries the error of both steps: the write is tried only if serialising left it
  // empty, so a half-made text never replaces a good cache.
  if (error.empty()) error = WriteCachePref(RouteCacheKeys::CachedStreetPrefsKey, json);
  if (!error.empty()) return Warn("No se pudo cachear la ruta: ", error);
  cachedStreet_ = points;
  engine::Log::Info(std::string(kTag) + "Calle cacheada localmente (" + std::to_string(points.size()) +
                    " puntos) para snap sin conexion.");
}

void StreetGraphSet::SaveCachedNamedStreetPolylines(const std::vector<GeoPolyline>& groups) {
  std::string error;
  const std::string json = PolylineGroupToJson(groups, error);
  if (error.empty()) error = WriteCachePref(RouteCacheKeys::CachedNamedStreetsPrefsKey, json);
  if (!error.empty()) return Warn("No se pudo cachear tramos con nombre: ", error);
  cachedNamed_ = groups;
  engine::Log::Info(std::string(kTag) + "Cacheados " + std::to_string(groups.size()) + " tramos de calle CON nombre.");
}

// Writes the preference only. Unlike the other two saves it does not change the network held in
// memory, so a caller cannot count on it to put these groups into use.
void StreetGraphSet::SaveCachedAreaStreetPolylines(const std::vector<GeoPolyline>& groups) {
  std::string error;
  const std::string json = PolylineGroupToJson(groups, error);
  if (error.empty()) error = WriteCachePref(RouteCacheKeys::CachedAreaStreetsPrefsKey, json);
  if (!error.empty()) return Warn("No se pudo cachear la red de calles del area: ", error);
  engine::Log::Info(std::string(kTag) + "Cacheada la red de calles del area (" + std::to_string(groups.size()) +
                    " calles) localmente.");
}

// A line needs two points, so a shorter route is dropped without a warning and whatever is stored
// for the target stays. The load below applies the same minimum.
void StreetGraphSet::SaveRouteCacheForTarget(GeoPoint target, const GeoPolyline& points) {
  if (points.size() < 2) return;
  const std::string key = RouteCacheKeyFor(target.lat, target.lon);
  // An empty key means the target's coordinates gave none. Setting the error here makes both later
  // steps skip themselves, so all three kinds of failure end in the one warning below.
  std::string error = key.empty() ? "el destino no tiene coordenadas validas" : "";
  std::string json;
  if (error.empty()) json = PointListToJson(points, error);
  if (error.empty()) error = WriteCachePref(key, json);
  if (!error.empty()) Warn("No se pudo cachear la ruta hacia el destino: ", error);
}

// Clearing first means that false always comes with an empty list, never with the caller's old
// route. True guarantees at least two points.
bool StreetGraphSet::TryLoadRouteCacheForTarget(GeoPoint target, GeoPolyline& points) {
  points.clear();
  const std::string key = RouteCacheKeyFor(target.lat, target.lon);
  if (key.empty()) return false;
  PointListRead r = ReadPointListPref(key);
  if (r.status == CacheReadStatus::Corrupt) {
    ReportCorruptCache("No se pudo leer el cache de ruta del destino: ", key, r.error);
    return false;
  }
  if (r.status != CacheReadStatus::Loaded || r.points.size() < 2) return false;
  points = std::move(r.points);
  return true;
}

// Meant for repeated calls: each one looks up the stored length, but the text is parsed only when
// the key or that length differs from the last call. The pointer leads into targetCacheLoaded_,
// which a call for another target replaces or empties, so use it at once and do not keep it.
const SignedList<GeoPoint>* StreetGraphSet::TryLoadRouteCacheForTargetCached(GeoPoint target) {
  const std::string key = RouteCacheKeyFor(target.lat, target.lon);
  const std::size_t length = engine::Prefs::HasKey(key) ? engine::Prefs::GetString(key).size() : 0;
  const std::string memo = key + "|" + std::to_string(length);
  if (memo != targetCacheKeyLoaded_) {
    // Recorded before the load and whatever its result, so a target with no usable route is
    // remembered as a null answer and not parsed again on the next call.
    targetCacheKeyLoaded_ = memo;
    GeoPolyline points;
    if (TryLoadRouteCacheForTarget(target, points)) {
      targetCacheLoaded_ = SignedList<GeoPoint>(std::move(points));
    } else {
      targetCacheLoaded_.reset();
    }
  }
  return targetCacheLoaded_ ? &*targetCacheLoaded_ : nullptr;
}

// Tests only that something is stored. The value is not parsed, so a true here can still be
// followed by a failed load when the text is corrupt or too short.
bool StreetGraphSet::HasRouteCacheForTarget(GeoPoint target) const {
  const std::string key = RouteCacheKeyFor(target.lat, target.lon);
  return !key.empty() && engine::Prefs::HasKey(key);
}

}  // namespace kemu
