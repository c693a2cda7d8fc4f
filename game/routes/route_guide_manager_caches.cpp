// The street and route caches of the preference store.
#include <functional>

#include "engine/base/log.h"
#include "engine/store/preference_store.h"
#include "game/routes/route_guide_manager.h"

namespace kemu {
namespace {

// Moves street lists and per-target routes between the preference store and the guide's memory. A
// load reads one key, lets LoadedCache judge the status and only then replaces the list in memory.
// A save turns points into JSON and then writes it, passing one error string along: while it is
// empty the next step runs, and once it is set the rest is skipped and a warning logged. Routes to
// a target use a key derived from its coordinates, and the graph code reads them through a
// memoised lookup.
constexpr const char* kTag = "[RouteGuideManager] ";

void Warn(const char* what, const std::string& error) { engine::Log::Warning(std::string(kTag) + what + error); }

}  // namespace

// The token joins key, length and hash of the stored text, so a damaged value that is read again
// and again warns once, while a different damaged value under the same key warns again.
void RouteGuideManager::ReportCorruptCache(const std::string& prefix, const std::string& key, const std::string& error) {
  const std::string stored = engine::Prefs::GetString(key);
  const std::string token = key + "|" + std::to_string(stored.size()) + "|" + std::to_string(std::hash<std::string>{}(stored));
  if (!reportedCorrupt_.insert(token).second) return;
  engine::Log::Warning(std::string(kTag) + prefix + error + " (clave " + key + "; el valor se ignora).");
}

// Only Corrupt is reported; any other status short of Loaded gives a silent false. The callers
// then return early, so the list already in memory stays as it was.
template <typename Read>
bool RouteGuideManager::LoadedCache(Read& r, const char* key, const char* warning) {
  if (r.status == CacheReadStatus::Corrupt) ReportCorruptCache(warning, key, r.error);
  return r.status == CacheReadStatus::Loaded;
}

void RouteGuideManager::LoadCachedRoute() {
  PointListRead r = ReadPointListPref(CachedStreetPrefsKey);
  if (!LoadedCache(r, CachedStreetPrefsKey, "No se pudo cargar cache de calle: ")) return;
  cachedStreetGeoPoints = std::move(r.points);
  engine::Log::Info(std::string(kTag) + "Cargados " + std::to_string(cachedStreetGeoPoints.size()) +
                    " puntos de calle desde cache local.");
}

void RouteGuideManager::LoadCachedNamedStreetPolylines() {
  PolylineGroupRead r = ReadPolylineGroupPref(CachedNamedStreetsPrefsKey);
  if (!LoadedCache(r, CachedNamedStreetsPrefsKey, "No se pudo cargar cache de tramos con nombre: ")) return;
  cachedNamedStreetPolylines = std::move(r.polylines);
  engine::Log::Info(std::string(kTag) + "Cargados " + std::to_string(cachedNamedStreetPolylines.size()) +
                    " tramos de calle con nombre desde cache local.");
}

void RouteGuideManager::LoadCachedAreaStreetPolylines() {
  PolylineGroupRead r = ReadPolylineGroupPref(CachedAreaStreetsPrefsKey);
  if (!LoadedCache(r, CachedAreaStreetsPrefsKey, "No se pudo cargar cache de red de calles del area: ")) return;
  // Goes through ReplaceAreaStreetPolylines instead of assigning the list, because the new
  // identity it hands out is what makes the graphs rebuild.
  ReplaceAreaStreetPolylines(std::move(r.polylines));
  engine::Log::Info(std::string(kTag) + "Cargada red de calles del area desde cache local (" +
                    std::to_string(AreaStreetPolylines().size()) + " calles).");
}

void RouteGuideManager::SaveCachedRoute(const std::vector<GeoPoint>& points) {
  std::string error;
  const std::string json = PointListToJson(points, error);
  if (error.empty()) error = WriteCachePref(CachedStreetPrefsKey, json);
  if (!error.empty()) return Warn("No se pudo cachear la ruta: ", error);
  // Memory is updated only after the write succeeded, so a failed save leaves the earlier list in
  // use.
  cachedStreetGeoPoints = points;
  engine::Log::Info(std::string(kTag) + "Calle cacheada localmente (" + std::to_string(points.size()) +
                    " puntos) para snap sin conexion.");
}

void RouteGuideManager::SaveCachedNamedStreetPolylines(const std::vector<GeoPolyline>& groups) {
  std::string error;
  const std::string json = PolylineGroupToJson(groups, error);
  if (error.empty()) error = WriteCachePref(CachedNamedStreetsPrefsKey, json);
  if (!error.empty()) return Warn("No se pudo cachear tramos con nombre: ", error);
  cachedNamedStreetPolylines = groups;
  engine::Log::Info(std::string(kTag) + "Cacheados " + std::to_string(groups.size()) + " tramos de calle CON nombre.");
}

// Writes the store only. The list in memory and its identity are untouched, so saving causes no
// graph rebuild.
void RouteGuideManager::SaveCachedAreaStreetPolylines(const std::vector<GeoPolyline>& groups) {
  std::string error;
  const std::string json = PolylineGroupToJson(groups, error);
  if (error.empty()) error = WriteCachePref(CachedAreaStreetsPrefsKey, json);
  if (!error.empty()) return Warn("No se pudo cachear la red de calles del area: ", error);
  engine::Log::Info(std::string(kTag) + "Cacheada la red de calles del area (" + std::to_string(groups.size()) +
                    " calles) localmente.");
}

void RouteGuideManager::SaveRouteCacheForTarget(double lat, double lon, const std::vector<GeoPoint>& points) {
  // A single point draws no line. Returning here also leaves a route stored earlier for this
  // target in place.
  if (points.size() < 2) return;
  const std::string key = RouteCacheKeyFor(lat, lon);
  // Seeding the error with the key check makes an invalid target skip both the conversion and the
  // write, and reach the same warning.
  std::string error = key.empty() ? "el destino no tiene coordenadas validas" : "";
  std::string json;
  if (error.empty()) json = PointListToJson(points, error);
  if (error.empty()) error = WriteCachePref(key, json);
  if (!error.empty()) Warn("No se pudo cachear la ruta hacia el destino: ", error);
}

bool RouteGuideManager::TryLoadRouteCacheForTarget(double lat, double lon, std::vector<GeoPoint>& points) {
  // Cleared first, so the caller gets an empty list on every false return.
  points.clear();
  const std::string key = RouteCacheKeyFor(lat, lon);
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

// The memo is the key plus the stored text's length, and the JSON is parsed again only when it
// changes. An absent route gives "key|0"; once 512 characters are saved it becomes "key|512" and
// the next call loads them. The memo is set before loading, so a failed load is remembered too and
// not retried on each call. The pointer refers to a member and lasts until the next reload.
const SignedList<GeoPoint>* RouteGuideManager::TryLoadRouteCacheForTargetCached() {
  const std::string key = RouteCacheKeyFor(targetLat, targetLon);
  const std::size_t length = engine::Prefs::HasKey(key) ? engine::Prefs::GetString(key).size() : 0;
  const std::string memo = key + "|" + std::to_string(length);
  if (memo != targetCacheKeyLoaded) {
    targetCacheKeyLoaded = memo;
    std::vector<GeoPoint> points;
    if (TryLoadRouteCacheForTarget(targetLat, targetLon, points)) {
      targetCacheLoaded = SignedList<GeoPoint>(std::move(points));
    } else {
      targetCacheLoaded.reset();
    }
  }
  return targetCacheLoaded ? &*targetCacheLoaded : nullptr;
}

// Looks only for the key's presence and parses nothing, so a true here does not promise that the
// load will succeed.
bool RouteGuideManager::HasRouteCacheForCurrentTarget() const {
  if (!hasTargetGeo) return false;
  const std::string key = RouteCacheKeyFor(targetLat, targetLon);
  return !key.empty() && engine::Prefs::HasKey(key);
}

}  // namespace kemu
