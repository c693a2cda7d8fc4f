/*
 * Turns requested OpenStreetMap ways and relations into rings of coordinates. The file is loaded
 * whole into memory and scanned up to three times in a fixed order: relations yield outer way ids,
 * ways yield node ids, nodes yield locations. Only then is each request answered from the
 * collected maps. A problem with the file ends the work with fileError and no footprints, while a
 * problem with one object is reported in that object's own footprint and leaves the others intact.
 */
#include "tools/osm_footprints.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include <osmium/io/any_input.hpp>
#include <osmium/osm.hpp>

#include "engine/base/text_excerpt.h"
#include "engine/store/regular_file.h"

namespace kemu::buildings {
namespace {

using NodeList = std::vector<std::int64_t>;

// What the three passes collect: each pass learns which ids the next needs.
struct Collected {
  // A relation found without outer ways still has an entry, with an empty list, so the two cases
  // get different errors.
  std::unordered_map<std::int64_t, std::vector<std::int64_t>> relationOuterWays;  // requested relations found
  std::unordered_map<std::int64_t, NodeList> wayNodes;                            // requested ways and outer ways found
  std::unordered_map<std::int64_t, GeoPoint> nodes;                               // wanted nodes with a location
};

// libosmium reads from memory in the format the name tells; only the two
// formats OpenStreetMap extracts come in are taken.
std::string OsmFormatOf(const std::string& path) {
  // The match is case-sensitive and looks at the end only: "town.osm.pbf" is pbf, while
  // "town.osm.bz2" gives the empty string, which ReadOsmFootprints refuses before reading
  // anything.
  if (path.ends_with(".pbf")) return "pbf";
  if (path.ends_with(".osm")) return "osm";
  return "";
}

template <typename Entity, typename Visit>
void ReadEach(const std::string& bytes, const std::string& format, osmium::osm_entity_bits::type kinds, Visit&& visit) {
  // The File refers to `bytes` without copying, so the string must outlive the reader.
  osmium::io::File file{bytes.data(), bytes.size(), format};
  osmium::io::Reader reader{file, kinds, osmium::io::read_meta::no};
  // An invalid buffer tests false and marks the end of the data. Each buffer dies with its
  // iteration, so `visit` must copy what it wants to keep.
  while (osmium::memory::Buffer buffer = reader.read()) {
    for (const Entity& entity : buffer.select<Entity>()) visit(entity);
  }
  // An explicit close lets a late read error throw; the destructor would swallow it.
  reader.close();
}

// Members often carry no role, and those count as outer. Any other role, such as "inner", is
// dropped, so holes never reach the footprint.
bool IsOuterRole(const char* role) { return role[0] == '\0' || std::string_view(role) == "outer"; }

void CollectRelations(const std::string& bytes, const std::string& format, std::span<const BuildingRequest> requests,
                      Collected& collected) {
  std::unordered_set<std::int64_t> wanted;
  for (const BuildingRequest& r : requests) {
    if (r.kind == OsmObjectKind::Relation) wanted.insert(r.osmId);
  }
  if (wanted.empty()) return;
  ReadEach<osmium::Relation>(bytes, format, osmium::osm_entity_bits::relation, [&](const osmium::Relation& relation) {
    if (!wanted.contains(relation.id())) return;
    // Creates the entry before any member is checked, which records that the relation exists.
    std::vector<std::int64_t>& ways = collected.relationOuterWays[relation.id()];
    for (const osmium::RelationMember& member : relation.members()) {
      if (member.type() == osmium::item_type::way && IsOuterRole(member.role())) ways.push_back(member.ref());
    }
  });
}

void CollectWays(const std::string& bytes, const std::string& format, std::span<const BuildingRequest> requests,
                 Collected& collected) {
  std::unordered_set<std::int64_t> wanted;
  for (const BuildingRequest& r : requests) {
    if (r.kind == OsmObjectKind::Way) wanted.insert(r.osmId);
  }
  // Needs CollectRelations to have run; otherwise the relations' outer ways would not be picked up
  // here.
  for (const auto& [relation, ways] : collected.relationOuterWays) wanted.insert(ways.begin(), ways.end());
  ReadEach<osmium::Way>(bytes, format, osmium::osm_entity_bits::way, [&](const osmium::Way& way) {
    if (!wanted.contains(way.id())) return;
    NodeList& nodes = collected.wayNodes[way.id()];
    for (const osmium::NodeRef& ref : way.nodes()) nodes.push_back(ref.ref());
  });
}

void CollectNodes(const std::string& bytes, const std::string& format, Collected& collected) {
  std::unordered_set<std::int64_t> wanted;
  for (const auto& [way, nodes] : collected.wayNodes) wanted.insert(nodes.begin(), nodes.end());
  ReadEach<osmium::Node>(bytes, format, osmium::osm_entity_bits::node, [&](const osmium::Node& node) {
    // A node without a valid location is left out, since lat() and lon() would throw on it;
    // RingLocations then reports it as missing.
    if (!wanted.contains(node.id()) || !node.location().valid()) return;
    collected.nodes[node.id()] = {node.location().lat(), node.location().lon()};
  });
}

// The locations of `nodes`, in order; false and `error` when one is missing.
bool RingLocations(const NodeList& nodes, const Collected& collected, GeoPolyline& ring, std::string& error) {
  for (const std::int64_t node : nodes) {
    const auto it = collected.nodes.find(node);
    if (it == collected.nodes.end()) {
      error = "its node " + std::to_string(node) + " has no location in the file";
      return false;
    }
    ring.push_back(it->second);
  }
  return true;
}

// A closed ring repeats its first node at the end, so the smallest, a triangle, has four entries:
// 1, 2, 3, 1. The size test comes first because front() needs a non-empty list.
bool IsClosedRing(const NodeList& nodes) { return nodes.size() >= 4 && nodes.front() == nodes.back(); }

Footprint WayFootprint(std::int64_t id, const Collected& collected) {
  Footprint footprint;
  const auto it = collected.wayNodes.find(id);
  if (it == collected.wayNodes.end()) return {{}, "way " + std::to_string(id) + " is not in the file"};
  const NodeList& nodes = it->second;
  if (!IsClosedRing(nodes)) {
    return {{},
            "way " + std::to_string(id) + " is not a closed footprint" +
                (nodes.empty() ? std::string(" (it has no nodes)")
                               : " (it runs from node " + std::to_string(nodes.front()) + " to node " +
                                     std::to_string(nodes.back()) + ")")};
  }
  GeoPolyline ring;
  std::string error;
  if (!RingLocations(nodes, collected, ring, error)) return {{}, "way " + std::to_string(id) + ": " + error};
  footprint.rings.push_back(std::move(ring));
  return footprint;
}

// Joins the outer ways end to end, turning a way round where needed, until
// each ring closes.
Footprint RelationFootprint(std::int64_t id, const Collected& collected) {
  const std::string name = "relation " + std::to_string(id);
  const auto it = collected.relationOuterWays.find(id);
  if (it == collected.relationOuterWays.end()) return {{}, name + " is not in the file"};
  if (it->second.empty()) return {{}, name + " has no outer ways"};
  std::vector<std::pair<std::int64_t, NodeList>> open;
  for (const std::int64_t way : it->second) {
    const auto nodes = collected.wayNodes.find(way);
    if (nodes == collected.wayNodes.end())
      return {{}, name + ": its outer way " + std::to_string(way) + " is not in the file"};
    // Joining needs two ends: an empty way has no front() and a single node would pass as already
    // closed.
    if (nodes->second.size() < 2)
      return {{}, name + ": its outer way " + std::to_string(way) + " has fewer than 2 nodes"};
    // Copied, because joining reverses and consumes the lists while `collected` must stay intact
    // for other requests.
    open.emplace_back(way, nodes->second);
  }
  Footprint footprint;
  while (!open.empty()) {
    const std::int64_t first = open.front().first;
    NodeList ring = std::move(open.front().second);
    open.erase(open.begin());
    // Extends the ring at its back only. With ways 1-2-3 and 1-5-4-3, the ring ends at 3, the
    // second way is turned to 3-4-5-1, and the result is 1-2-3-4-5-1. A way closed by itself skips
    // this loop.
    while (ring.front() != ring.back()) {
      const auto next = std::find_if(open.begin(), open.end(), [&](const auto& way) {
        return way.second.front() == ring.back() || way.second.back() == ring.back();
      });
      if (next == open.end()) {
        return {{},
                name + ": its outer ways do not close; the ring begun by way " + std::to_string(first) +
                    " stays open at node " + std::to_string(ring.back())};
      }
      if (next->second.front() != ring.back()) std::reverse(next->second.begin(), next->second.end());
      // Skips the joining node, which the ring already ends with.
      ring.insert(ring.end(), next->second.begin() + 1, next->second.end());
      open.erase(next);
    }
    // Closed ends are not enough: ways 1-2 and 2-1 join to 1-2-1, which encloses nothing.
    if (!IsClosedRing(ring))
      return {{}, name + ": the ring begun by way " + std::to_string(first) + " has fewer than 3 nodes"};
    GeoPolyline locations;
    std::string error;
    if (!RingLocations(ring, collected, locations, error)) return {{}, name + ": " + error};
    footprint.rings.push_back(std::move(locations));
  }
  return footprint;
}

}  // namespace

OsmFootprints ReadOsmFootprints(const std::string& path, std::span<const BuildingRequest> requests) {
  OsmFootprints result;
  const std::string format = OsmFormatOf(path);
  if (format.empty()) {
    result.fileError =
        "cannot read OSM file " + engine::QuotedName(path) + ": its name ends neither in .pbf nor in .osm";
    return result;
  }
  const engine::RegularFileRead read = engine::ReadRegularFile(path, kMaxOsmFileBytes);
  if (!read.ok()) {
    result.fileError = "cannot read OSM file: " + read.message;
    return result;
  }
  Collected collected;
  try {
    // The order matters, as each call reads what the one before it stored.
    CollectRelations(*read.text, format, requests, collected);
    CollectWays(*read.text, format, requests, collected);
    CollectNodes(*read.text, format, collected);
  } catch (const std::exception& e) {
    result.fileError = "cannot read OSM file " + engine::QuotedName(path) + ": " + engine::TextExcerpt(e.what());
    return result;
  }
  // Gives one footprint per request in the same order, so callers can match them by index,
  // repeated requests included.
  for (const BuildingRequest& r : requests) {
    result.footprints.push_back(r.kind == OsmObjectKind::Way ? WayFootprint(r.osmId, collected)
                                                             : RelationFootprint(r.osmId, collected));
  }
  return result;
}

}  // namespace kemu::buildings
