// The lines kemu-buildings reads: which OpenStreetMap object is which building.

#include "tools/building_request.h"

#include <gtest/gtest.h>

namespace kemu::buildings {
namespace {

TEST(BuildingRequestTest, ReadsIdKindAndObject) {
  // The second line has spaces around its fields and the carriage return of a CRLF file, and both
  // must be gone from the results. The third uses the largest 64-bit signed id, so a narrower or
  // floating-point parse would fail it.
  const struct {
    const char* line;
    const char* id;
    OsmObjectKind kind;
    std::int64_t osmId;
  } cases[] = {
      {"palacio_principe,way,38545604", "palacio_principe", OsmObjectKind::Way, 38545604},
      {" catedral , relation , 5398476\r", "catedral", OsmObjectKind::Relation, 5398476},
      {"Fort-2,way,9223372036854775807", "Fort-2", OsmObjectKind::Way, 9223372036854775807},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const BuildingRequestParse parse = ParseBuildingRequest(c.line);
    // An assertion rather than an expectation, since the lines below dereference the request.
    ASSERT_TRUE(parse.request) << parse.error;
    EXPECT_EQ(parse.request->buildingId, c.id);
    EXPECT_EQ(parse.request->kind, c.kind);
    EXPECT_EQ(parse.request->osmId, c.osmId);
  }
}

TEST(BuildingRequestTest, ABadLineSaysWhatIsWrong) {
  // Each message quotes the field that was refused. The object type is matched by exact case, so
  // 'Way' fails where 'way' passes. The object id must be digits alone: a plus sign or trailing
  // letter is refused, and so is a 20-digit number that does not fit in 64 bits, instead of
  // wrapping to another object.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"catedral,relation", "is not buildingId,way|relation,osm-id"},
      {"a,way,1,2", "is not buildingId,way|relation,osm-id"},
      // The id names the files written: nothing that leaves their folder.
      {"../../etc/passwd,way,1",
       "has the building id '../../etc/passwd'; an id is 1 to 64 ASCII letters, digits, '_' or '-'"},
      {",way,1", "has the building id ''; an id is 1 to 64 ASCII letters, digits, '_' or '-'"},
      {"museo oceanografico,way,1",
       "has the building id 'museo oceanografico'; an id is 1 to 64 ASCII letters, digits, '_' or '-'"},
      {"catedral,node,5", "has the object type 'node'; it is way or relation"},
      {"catedral,Way,5", "has the object type 'Way'; it is way or relation"},
      {"catedral,way,0", "has the object id '0'; it is a whole number above 0"},
      {"catedral,way,-5", "has the object id '-5'; it is a whole number above 0"},
      {"catedral,way,+5", "has the object id '+5'; it is a whole number above 0"},
      {"catedral,way,5x", "has the object id '5x'; it is a whole number above 0"},
      {"catedral,way,", "has the object id ''; it is a whole number above 0"},
      {"catedral,way,99999999999999999999", "has the object id '99999999999999999999'; it is a whole number above 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const BuildingRequestParse parse = ParseBuildingRequest(c.line);
    EXPECT_FALSE(parse.request);
    EXPECT_EQ(parse.error, c.error);
  }
  // These two pin the length limit from both sides: 64 characters pass and 65 do not.
  EXPECT_FALSE(IsSafeBuildingId(std::string(65, 'a')));
  EXPECT_TRUE(IsSafeBuildingId(std::string(64, 'a')));
}

}  // namespace
}  // namespace kemu::buildings
