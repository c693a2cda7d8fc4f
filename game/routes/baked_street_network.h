#pragma once
// The baked street network: an authored text asset with the street polylines
// of the tour's area, loaded once per process and shared by every route guide.
//
// Format, one line per LF (each line trimmed, so CR LF reads the same):
//   v1 south west north east          header, single blanks, decimal degrees
//   lat,lon lat,lon ...               one street polyline per further line
// Bad data never throws: a malformed point token loses only that point, a
// malformed header leaves the network unavailable with one warning.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/routes/local_street_graph.h"
#include "game/routes/route_geometry.h"

namespace kemu {

// A parsed network; empty (not available) when the asset is missing or bad.
struct BakedStreetNetworkData {
  double south = 0;  // box edges, degrees; 0 by default
  double west = 0;
  double north = 0;
  double east = 0;
  std::vector<GeoPolyline> polylines;  // each with at least 2 points

  bool Available() const { return !polylines.empty(); }
  // Box centre; the result is Available().
  bool TryGetCenter(double& lat, double& lon) const;
  // Inside the box shrunk by `marginMeters` on every side; false when not available.
  bool Covers(double lat, double lon, float marginMeters) const;
  // The graph the game routes on over this network: frame at the box centre,
  // points within 1 m merged, every segment an edge.
  LocalStreetGraph BuildGraph() const;
};

inline constexpr float kNetworkGraphMergeToleranceMeters = 1.0f;

enum class StreetNetworkParseStatus {
  Loaded,     // header read; `network` holds the polylines (possibly none)
  NoText,     // empty text or header line alone without a line break: not an error
  BadHeader,  // `error` says what is wrong with the first line
};

struct StreetNetworkParse {
  StreetNetworkParseStatus status = StreetNetworkParseStatus::NoText;
  std::string error;               // BadHeader only
  BakedStreetNetworkData network;  // empty unless Loaded
  int droppedTokens = 0;           // malformed point tokens skipped
  int firstDroppedLine = 0;        // 1-based line of the first of them; 0 = none
  std::string firstDroppedToken;   // that token, as written
};

// Pure parse of the asset's text; never throws, logs nothing.
StreetNetworkParse ParseStreetNetwork(std::string_view text);

// The process-wide network. Each resource path is read and parsed at most once
// (a failure is not retried) and logged as it loads; Reset forgets everything,
// for the reset of process-wide state when the game's subsystems register.
class BakedStreetNetwork {
 public:
  static constexpr std::string_view ResourcesPath = "KeMuRoutes/StreetNetwork";

  // Never null; an unavailable network is an empty one.
  static std::shared_ptr<const BakedStreetNetworkData> Get(std::string_view resourcePath = ResourcesPath);

  static void EnsureLoaded() { Get(); }
  static const std::vector<GeoPolyline>& Polylines() { return Get()->polylines; }
  static bool Available() { return Get()->Available(); }
  static bool TryGetCenter(double& lat, double& lon) { return Get()->TryGetCenter(lat, lon); }
  static bool Covers(double lat, double lon, float marginMeters) { return Get()->Covers(lat, lon, marginMeters); }
  static void Reset();
};

}  // namespace kemu
