// Footprints read from an OpenStreetMap file, and the broken ones named.

#include "tools/osm_footprints.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace kemu::buildings {
namespace {

const std::string kFixture = std::string(KEMU_TOOLS_TEST_DATA_DIR) + "/footprints.osm";

// Both helpers give the same building id "b", so the tests can tell the answers apart only by
// their place in the list, which has to follow the order of the requests.
BuildingRequest Way(std::int64_t id) { return {"b", OsmObjectKind::Way, id}; }
BuildingRequest Relation(std::int64_t id) { return {"b", OsmObjectKind::Relation, id}; }

TEST(OsmFootprintsTest, ReadsAClosedWayAndARingOfOuterWays) {
  const OsmFootprints read = ReadOsmFootprints(kFixture, std::vector{Way(10), Relation(20)});
  ASSERT_EQ(read.fileError, "");
  ASSERT_EQ(read.footprints.size(), 2u);
  EXPECT_EQ(read.footprints[0].error, "");
  // Points are latitude first, and a closed ring repeats its first point at the end: four corners
  // make five points.
  EXPECT_EQ(read.footprints[0].rings,
            (std::vector<GeoPolyline>{{{45, 9}, {45, 9.0005}, {45.0002, 9.0005}, {45.0002, 9}, {45, 9}}}));
  // Way 22 runs 5, 8, 7: it is turned round to go on from 7, where 21 ends.
  EXPECT_EQ(read.footprints[1].error, "");
  // The ring is joined from two ways, and node 7, where they meet, appears in it once.
  const GeoPolyline ring = {{45.001, 9.001}, {45.001, 9.0013}, {45.0013, 9.0013}, {45.0013, 9.001}, {45.001, 9.001}};
  EXPECT_EQ(read.footprints[1].rings, std::vector<GeoPolyline>{ring});
}

TEST(OsmFootprintsTest, NamesWhatIsMissingOrBroken) {
  // Way 10 exists while relation 10 does not: ways and relations number their ids separately, so a
  // lookup has to go by kind as well as id.
  const struct {
    BuildingRequest request;
    const char* error;
  } cases[] = {
      {Way(11), "way 11 is not a closed footprint (it runs from node 1 to node 3)"},
      {Way(12), "way 12: its node 99 has no location in the file"},
      {Way(13), "way 13 is not in the file"},
      {Relation(30), "relation 30: its outer ways do not close; the ring begun by way 31 stays open at node 6"},
      {Relation(40), "relation 40: its outer way 41 is not in the file"},
      {Relation(50), "relation 50 has no outer ways"},
      {Relation(10), "relation 10 is not in the file"},
  };
  std::vector<BuildingRequest> requests;
  for (const auto& c : cases) requests.push_back(c.request);
  // All the broken requests go into one read, so this also checks that one failure neither stops
  // the others nor shifts their places.
  const OsmFootprints read = ReadOsmFootprints(kFixture, requests);
  ASSERT_EQ(read.fileError, "");
  ASSERT_EQ(read.footprints.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(read.footprints[i].error, cases[i].error);
    EXPECT_TRUE(read.footprints[i].rings.empty()) << cases[i].error;
  }
}

// An unreadable file is a single error for the whole read, and the list of footprints stays empty
// instead of holding one failure per request.
TEST(OsmFootprintsTest, AFileThatCannotBeReadIsNamed) {
  test::TempFolder folder;
  test::WriteFile(folder / "broken.osm", "<osm version=\"0.6\"><node id=\"1\" lat=");
  test::WriteFile(folder / "extract.csv", "1,2\n");
  std::filesystem::create_directory(folder / "folder.osm");
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {folder / "missing.osm.pbf", "cannot read OSM file: cannot open '" + (folder / "missing.osm.pbf") + "'"},
      {folder / "folder.osm", "cannot read OSM file: '" + (folder / "folder.osm") + "' is a directory"},
      {folder / "broken.osm", "cannot read OSM file '" + (folder / "broken.osm") + "': "},
      {folder / "extract.csv",
       "cannot read OSM file '" + (folder / "extract.csv") + "': its name ends neither in .pbf nor in .osm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const OsmFootprints read = ReadOsmFootprints(c.path, std::vector{Way(10)});
    // Only the beginning is compared, because for broken.osm the reason that follows the colon is
    // not fixed here.
    EXPECT_EQ(read.fileError.substr(0, c.error.size()), c.error) << read.fileError;
    EXPECT_TRUE(read.footprints.empty());
  }
}

}  // namespace
}  // namespace kemu::buildings
