#pragma once
// The streets downloaded around the player, and the rules that decide when a
// new download starts, how a failed one is retried and when it gives up.
//
// The route guide owns one of these over its settings.overpass, feeds it
// every GPS fix through FetchAreaStreetsIfNeeded, starts the returned download
// routine on itself, and stores the area cache whenever `onAreaReplaced` fires.
//
// States: idle -> fetching (download, waits between retries) -> idle. While
// fetching no second download starts; a new one starts at most once per 60 s
// and only when the player is no longer inside the covered area less 150 m.
// Main thread only; times are unscaled seconds.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/http_operation.h"
#include "engine/scene/routine.h"
#include "game/routes/geo_point.h"

namespace kemu {

struct OverpassAreaSettings {
  float areaStreetFetchRadiusMeters = 500;     // half side of the queried square, m; default 500
  int overpassMaxIntentos = 3;                 // attempts in all before giving up; default 3
  float overpassEsperaReintentoSegundos = 10;  // wait before the first retry, doubling after; default 10
  // The public Overpass interpreter; a setting, since any mirror speaks the same API.
  std::string overpassInterpreterUrl = "https://overpass-api.de/api/interpreter";
  // Client-side limit of one download, s: the query asks the server for 25 s,
  // and a hung transfer must end so the retries and later downloads can run. Default 40.
  double overpassTimeoutSeconds = 40;
};

// Sends the query the way the interpreter takes it: a form POST with the text
// in the "data" field, capped in size like the reader.
std::shared_ptr<engine::HttpOperation> SendOverpassQuery(const std::string& query,
                                                         const OverpassAreaSettings& settings);

// Empty when the answer is a non-empty 2xx body; otherwise why the download
// failed ("respuesta vacia", "HTTP 504 Gateway Timeout", the transport error).
std::string OverpassTransferError(const engine::HttpResponse& response);

class OverpassAreaStreets {
 public:
  static constexpr double SegundosEntreDescargas = 60;  // spacing of download starts, s
  static constexpr float MargenCacheMetros = 150;       // the area serves while the player is this far inside

  enum class Decision {
    Nada,        // nothing to do
    CacheSirve,  // the stored area covers the player; marked as fetched
    Descargar,   // a download must start: run Descargar(lat, lon)
  };

  // Reads the caller's settings at each use; they must outlive this object.
  explicit OverpassAreaStreets(const OverpassAreaSettings& settings);
  explicit OverpassAreaStreets(OverpassAreaSettings&&) = delete;

  // True when (lat, lon) lies inside the box of every area point shrunk by the margin.
  bool AreaCacheCovers(double lat, double lon, double marginMeters) const;

  // The trigger on every GPS fix. `networkCovers` is the caller's own test of
  // its baked street network at the fix. Sets the fetching state on Descargar.
  Decision FetchAreaStreetsIfNeeded(double lat, double lon, double now, bool networkCovers);

  // One download with its retries; the caller starts it on its component.
  engine::Routine Descargar(double lat, double lon);

  const OverpassAreaSettings& settings;
  std::vector<GeoPolyline> areaStreetPolylines;  // the downloaded (or cached) ways
  bool didFetchAreaStreets = false;
  bool fetchingAreaStreets = false;
  double nextAreaFetchAllowed = 0;
  int overpassIntentos = 0;
  std::string overpassUltimoError;
  // Raised when a parsed answer replaced the area list; the caller stores the cache.
  std::function<void(const std::vector<GeoPolyline>&)> onAreaReplaced;

 private:
  void AplicarRespuesta(const std::string& text);
  // True when a retry follows (after its wait); false once given up.
  bool ReintentarOAvisar(double& esperaSegundos);
};

}  // namespace kemu
