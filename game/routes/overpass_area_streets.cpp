/*
 * Downloads the named streets around a position and keeps their polylines as a cache.
 * FetchAreaStreetsIfNeeded only decides and marks the download as started; its answer Descargar
 * has to be followed by the routine of that name, which clears the mark when it applies an answer
 * or runs out of attempts. The cache is replaced only by a readable answer with at least one
 * street, so older streets survive a failed download.
 */
#include "game/routes/overpass_area_streets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "game/routes/overpass_query.h"
#include "game/routes/overpass_xml.h"

namespace kemu {
namespace {

constexpr const char* kPrefijo = "[RouteGuideManager] ";
constexpr double kMetrosPorGrado = 111320.0;

std::string FormEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  // The unsigned type keeps bytes above 127 positive, so both halves are valid indexes into kHex.
  // Text is encoded byte by byte: a UTF-8 "ñ" becomes "%C3%B1", and a space becomes "%20".
  for (unsigned char c : text) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (alnum || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace

std::shared_ptr<engine::HttpOperation> SendOverpassQuery(const std::string& query, const OverpassAreaSettings& s) {
  engine::HttpRequest request;
  request.method = "POST";
  request.url = s.overpassInterpreterUrl;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = "data=" + FormEncode(query);
  request.timeoutSec = s.overpassTimeoutSeconds;
  request.connectTimeoutSec = std::min(10.0, s.overpassTimeoutSeconds);
  // The transfer gets the parser's default size limit, so a larger body is not accepted here only
  // to be refused there.
  request.maxResponseBytes = OverpassParseOptions{}.maxBytes;
  return engine::HttpClient::Shared().Send(std::move(request));
}

std::string OverpassTransferError(const engine::HttpResponse& r) {
  // An empty string means success to the caller, so a failed transfer without a text of its own
  // has to return the name of its outcome.
  if (r.outcome != engine::HttpOutcome::Ok) return r.error.empty() ? engine::ToString(r.outcome) : r.error;
  if (!r.succeeded()) {
    std::string text = "HTTP " + std::to_string(r.status);
    if (!r.reason.empty()) text += " " + r.reason;
    return text;
  }
  return r.body.empty() ? "respuesta vacia" : "";
}

OverpassAreaStreets::OverpassAreaStreets(const OverpassAreaSettings& s) : settings(s) {}

bool OverpassAreaStreets::AreaCacheCovers(double lat, double lon, double m) const {
  // The extremes start reversed, so the first point sets all four. The result is one box around
  // all streets, which says nothing about gaps between them.
  double minLat = std::numeric_limits<double>::max(), maxLat = -minLat;
  double minLon = minLat, maxLon = -minLat;
  bool any = false;
  for (const GeoPolyline& line : areaStreetPolylines) {
    for (const GeoPoint& p : line) {
      any = true;
      minLat = std::min(minLat, p.lat);
      maxLat = std::max(maxLat, p.lat);
      minLon = std::min(minLon, p.lon);
      maxLon = std::max(maxLon, p.lon);
    }
  }
  if (!any) return false;
  const double mLat = m / kMetrosPorGrado;
  // A degree of longitude shrinks with the cosine of the latitude. A margin of 111.32 m is 0.001
  // degrees of latitude, but at 60 degrees north it is 0.002 degrees of longitude.
  const double mLon = m / (kMetrosPorGrado * std::cos(lat * std::numbers::pi / 180.0));
  // The point must lie inside the box by the full margin on each side; a box narrower than two
  // margins covers nothing.
  return minLat + mLat <= lat && lat <= maxLat - mLat && minLon + mLon <= lon && lon <= maxLon - mLon;
}

OverpassAreaStreets::Decision OverpassAreaStreets::FetchAreaStreetsIfNeeded(double lat, double lon, double now,
                                                                            bool networkCovers) {
  const bool cacheCubre = !areaStreetPolylines.empty() && AreaCacheCovers(lat, lon, MargenCacheMetros);
  // A covering cache gives Nada only once didFetchAreaStreets is set. Before that it is announced
  // a single time as CacheSirve, without a download, unless one of the other conditions holds.
  if (networkCovers || (didFetchAreaStreets && cacheCubre) || fetchingAreaStreets || now < nextAreaFetchAllowed)
    return Decision::Nada;
  if (cacheCubre) {
    didFetchAreaStreets = true;
    return Decision::CacheSirve;
  }
  fetchingAreaStreets = true;
  didFetchAreaStreets = true;
  overpassIntentos = 0;
  // The pause counts from the start of a download, not from its end, and applies whether or not it
  // succeeds.
  nextAreaFetchAllowed = now + SegundosEntreDescargas;
  return Decision::Descargar;
}

engine::Routine OverpassAreaStreets::Descargar(double lat, double lon) {
  // Built once, so each retry asks for the same area even if the player has moved on meanwhile.
  const std::string query = BuildOverpassQuery(lat, lon, settings.areaStreetFetchRadiusMeters);
  for (;;) {
    engine::Log::Info(std::string(kPrefijo) +
                      "Pidiendo red de calles del area a Overpass API (OpenStreetMap, gratis, sin cuenta)...");
    std::shared_ptr<engine::HttpOperation> op = SendOverpassQuery(query, settings);
    co_await op;
    const std::string error = OverpassTransferError(op->response());
    // Only transfer errors are retried. An answer that arrives but cannot be parsed ends the
    // routine.
    if (error.empty()) {
      AplicarRespuesta(op->response().body);
      co_return;
    }
    overpassUltimoError = error;
    double espera = 0;
    if (!ReintentarOAvisar(espera)) co_return;
    co_await engine::WaitUnscaled{espera};
  }
}

bool OverpassAreaStreets::ReintentarOAvisar(double& esperaSegundos) {
  const int p = overpassIntentos;
  overpassIntentos = p + 1;
  // At least one attempt is made even with a limit of 0 or less. With a limit of 3 and a base wait
  // of 2 s, the waits are 2 s and 4 s, and the third failure gives up.
  if (p + 1 < std::max(settings.overpassMaxIntentos, 1)) {
    esperaSegundos = settings.overpassEsperaReintentoSegundos * std::pow(2.0, p);
    engine::Log::Info(std::string(kPrefijo) + "Overpass no respondio (" + overpassUltimoError + "). Reintento " +
                      std::to_string(overpassIntentos + 1) + "/" + std::to_string(settings.overpassMaxIntentos) +
                      " en " + std::to_string(static_cast<long long>(std::nearbyint(esperaSegundos))) + "s.");
    return true;
  }
  // Without this, FetchAreaStreetsIfNeeded would answer Nada from then on; now it may ask again
  // once the pause is over.
  fetchingAreaStreets = false;
  engine::Log::Info(std::string(kPrefijo) + "No se pudo descargar la red de calles del area tras " +
                    std::to_string(overpassIntentos) + " intentos (ultimo motivo: " + overpassUltimoError +
                    "). Se usa la geometria de la ruta activa para pegar al jugador a la calle, que es el respaldo "
                    "previsto y no afecta al trazado de la ruta.");
  return false;
}

void OverpassAreaStreets::AplicarRespuesta(const std::string& text) {
  overpassIntentos = 0;
  overpassUltimoError.clear();
  OverpassParseResult parsed = ParseOverpassXml(text);
  // Cleared before the answer is judged, so an invalid or empty one ends the download too.
  fetchingAreaStreets = false;
  if (!parsed.ok()) {
    engine::Log::Warning(std::string(kPrefijo) + "Respuesta de Overpass invalida o vacia.");
    engine::Log::Info(std::string(kPrefijo) + "Overpass: " + parsed.error + ".");
    return;
  }
  engine::Log::Info(std::string(kPrefijo) + "Overpass devolvio " + std::to_string(parsed.polylines.size()) +
                    " calles con nombre en el area.");
  if (parsed.polylines.empty()) return;
  areaStreetPolylines = std::move(parsed.polylines);
  // Called after the swap, so the listener sees the new streets.
  if (onAreaReplaced) onAreaReplaced(areaStreetPolylines);
}

}  // namespace kemu
