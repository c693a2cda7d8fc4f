// Makes a sample location track that walks real streets: it reads a baked
// street network ("v1 S W N E" header, then one polyline of "lat,lon" points
// per line), joins polylines where they share a point, walks from each given
// waypoint (a building's door) onto the streets, along the shortest street
// path and up to the next waypoint, and samples the walk at walking speed,
// one fix per second, with the mild wander and accuracy of a phone's GPS.
// The noise is seeded, so the same arguments give the same file.
//
// With --dwell the walker stands at each waypoint but the first for that many
// seconds, as a player stops at a door to visit the building; --start-dwell
// does the same at the first, where the walk begins before the map is up.
//
//   kemu_make_walk_track STREETS OUT.csv [--seed N] [--speed M_PER_S] [--dwell S] [--start-dwell S]
//                        LAT,LON LAT,LON [LAT,LON...]

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <queue>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadiusMeters = 6371000.0;

struct LatLon {
  double lat = 0, lon = 0;
};

double HaversineMeters(LatLon a, LatLon b) {
  const double p1 = a.lat * kPi / 180, p2 = b.lat * kPi / 180;
  const double dp = p2 - p1, dl = (b.lon - a.lon) * kPi / 180;
  const double h =
      std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2 * kEarthRadiusMeters * std::asin(std::min(1.0, std::sqrt(h)));
}

struct Graph {
  std::vector<LatLon> nodes;
  std::vector<std::vector<std::pair<int, double>>> edges;
  std::map<std::string, int> byKey;  // the point's text: shared text means a shared street node

  int NodeFor(const std::string& key, LatLon p) {
    auto [it, fresh] = byKey.emplace(key, static_cast<int>(nodes.size()));
    if (fresh) {
      nodes.push_back(p);
      edges.emplace_back();
    }
    return it->second;
  }
  void Link(int a, int b) {
    if (a == b) return;
    const double d = HaversineMeters(nodes[a], nodes[b]);
    edges[a].emplace_back(b, d);
    edges[b].emplace_back(a, d);
  }
};

bool ParseLatLon(const std::string& text, LatLon& out) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return false;
  try {
    std::size_t used = 0;
    out.lat = std::stod(text.substr(0, comma), &used);
    if (used != comma) return false;
    const std::string lon = text.substr(comma + 1);
    out.lon = std::stod(lon, &used);
    return used == lon.size();
  } catch (...) {
    return false;
  }
}

bool LoadGraph(const std::string& path, Graph& g) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "cannot open street network '" << path << "'\n";
    return false;
  }
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (lineNo == 1) {
      if (line.rfind("v1 ", 0) != 0) {
        std::cerr << path << ":1: expected the header 'v1 S W N E'\n";
        return false;
      }
      continue;
    }
    std::istringstream tokens(line);
    std::string token;
    int previous = -1;
    while (tokens >> token) {
      LatLon p;
      if (!ParseLatLon(token, p)) {
        std::cerr << path << ":" << lineNo << ": '" << token << "' is not lat,lon\n";
        return false;
      }
      const int node = g.NodeFor(token, p);
      if (previous >= 0) g.Link(previous, node);
      previous = node;
    }
  }
  return !g.nodes.empty();
}

int Nearest(const Graph& g, LatLon p) {
  int best = 0;
  double bestD = std::numeric_limits<double>::max();
  for (std::size_t i = 0; i < g.nodes.size(); ++i) {
    const double d = HaversineMeters(g.nodes[i], p);
    if (d < bestD && !g.edges[i].empty()) bestD = d, best = static_cast<int>(i);
  }
  return best;
}

std::vector<int> ShortestPath(const Graph& g, int from, int to) {
  std::vector<double> dist(g.nodes.size(), std::numeric_limits<double>::max());
  std::vector<int> prev(g.nodes.size(), -1);
  using Item = std::pair<double, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  dist[from] = 0;
  open.push({0, from});
  while (!open.empty()) {
    auto [d, n] = open.top();
    open.pop();
    if (d > dist[n]) continue;
    if (n == to) break;
    for (auto [m, w] : g.edges[n])
      if (d + w < dist[m]) dist[m] = d + w, prev[m] = n, open.push({d + w, m});
  }
  if (from != to && prev[to] < 0) return {};
  std::vector<int> path{to};
  while (path.back() != from) path.push_back(prev[path.back()]);
  std::reverse(path.begin(), path.end());
  return path;
}

// SplitMix64: the same numbers on every platform, unlike the standard distributions.
struct Noise {
  std::uint64_t state;
  double Uniform() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / 9007199254740992.0;
  }
  double Symmetric() { return Uniform() * 2 - 1; }
};

LatLon Lerp(LatLon a, LatLon b, double t) { return {a.lat + (b.lat - a.lat) * t, a.lon + (b.lon - a.lon) * t}; }

// Points every `stepMeters` along the polyline, its first and last included.
// At each vertex listed in `stands` the walker stands: the vertex itself is
// repeated for that many more samples, one per step of time.
std::vector<LatLon> Resample(const std::vector<LatLon>& line, double stepMeters,
                             const std::map<std::size_t, int>& stands = {}) {
  std::vector<LatLon> out{line.front()};
  const auto stand = [&](std::size_t vertex) {
    if (const auto it = stands.find(vertex); it != stands.end())
      out.insert(out.end(), static_cast<std::size_t>(it->second), line[vertex]);
  };
  stand(0);
  double carried = 0;  // metres walked since the last sample
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double seg = HaversineMeters(line[i - 1], line[i]);
    double at = stepMeters - carried;
    while (at <= seg) {
      out.push_back(Lerp(line[i - 1], line[i], at / seg));
      at += stepMeters;
    }
    carried = seg - (at - stepMeters);
    if (i + 1 < line.size()) stand(i);
  }
  if (HaversineMeters(out.back(), line.back()) > 0.3) out.push_back(line.back());
  stand(line.size() - 1);
  return out;
}

void Usage() {
  std::cerr << "usage: kemu_make_walk_track STREETS OUT.csv [--seed N] [--speed M_PER_S] [--dwell S] [--start-dwell S]"
               " LAT,LON LAT,LON [LAT,LON...]\n";
}

bool ParseSeconds(const char* text, int& out) {
  try {
    std::size_t used = 0;
    const int v = std::stoi(text, &used);
    if (text[used] != '\0' || v < 0) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Usage(), 2;
  const std::string streets = argv[1], outPath = argv[2];
  std::uint64_t seed = 7;
  double speed = 1.3;
  int dwell = 0, startDwell = 0;
  std::vector<LatLon> waypoints;
  std::vector<std::string> waypointTexts;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--seed" || arg == "--speed") && i + 1 < argc) {
      (arg == "--seed" ? void(seed = std::stoull(argv[++i])) : void(speed = std::stod(argv[++i])));
      continue;
    }
    if ((arg == "--dwell" || arg == "--start-dwell") && i + 1 < argc) {
      if (!ParseSeconds(argv[++i], arg == "--dwell" ? dwell : startDwell))
        return std::cerr << arg << " takes whole seconds, 0 or more\n", 2;
      continue;
    }
    LatLon p;
    if (!ParseLatLon(arg, p)) return std::cerr << "'" << arg << "' is not LAT,LON\n", 2;
    waypoints.push_back(p);
    waypointTexts.push_back(arg);
  }
  if (waypoints.size() < 2 || !(speed > 0)) return Usage(), 2;

  Graph g;
  if (!LoadGraph(streets, g)) return 1;
  // Each waypoint is reached itself (a door stands off the street), and left
  // again for the street's nearest node.
  std::vector<LatLon> route{waypoints.front()};
  std::map<std::size_t, int> stands{{0, startDwell}};
  for (std::size_t i = 1; i < waypoints.size(); ++i) {
    const auto leg = ShortestPath(g, Nearest(g, waypoints[i - 1]), Nearest(g, waypoints[i]));
    if (leg.empty()) return std::cerr << "no street path joins waypoints " << i << " and " << i + 1 << "\n", 1;
    for (int node : leg) route.push_back(g.nodes[node]);
    route.push_back(waypoints[i]);
    stands[route.size() - 1] = dwell;
  }
  const auto samples = Resample(route, speed, stands);

  std::ofstream out(outPath);
  if (!out) return std::cerr << "cannot write '" << outPath << "'\n", 1;
  std::string streetsName = streets.substr(streets.find_last_of('/') + 1);
  out << "# Kemu sample location track: a walk along the streets of " << streetsName << ",\n"
      << "# one fix per second at " << speed << " m/s";
  if (dwell > 0 || startDwell > 0)
    out << ", standing " << startDwell << " s at the first door and " << dwell << " s at each other";
  out << ". Map data © OpenStreetMap contributors, ODbL.\n"
      << "# Regenerate: kemu_make_walk_track " << streetsName << " OUT.csv --seed " << seed << " --speed " << speed;
  if (dwell > 0) out << " --dwell " << dwell;
  if (startDwell > 0) out << " --start-dwell " << startDwell;
  for (const auto& w : waypointTexts) out << " " << w;
  out << "\n# latitude,longitude,accuracy_m,seconds\n";

  Noise noise{seed};
  double northM = 0, eastM = 0, accuracy = 7.5;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // A slow wander of a metre or two, as a phone's fixes drift around the truth.
    northM = 0.8 * northM + 0.6 * noise.Symmetric();
    eastM = 0.8 * eastM + 0.6 * noise.Symmetric();
    accuracy = std::clamp(accuracy + 0.8 * noise.Symmetric(), 5.0, 12.0);
    const double lat = samples[i].lat + northM / 111320.0;
    const double lon = samples[i].lon + eastM / (111320.0 * std::cos(samples[i].lat * kPi / 180));
    char line[96];
    std::snprintf(line, sizeof line, "%.7f,%.7f,%.1f,%zu\n", lat, lon, accuracy, i);
    out << line;
  }
  std::cerr << "wrote " << samples.size() << " fixes (" << samples.size() - 1 << " s) to " << outPath << "\n";
  return 0;
}
