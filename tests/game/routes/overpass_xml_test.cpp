/*
 * Feeds Overpass answers, recorded and handwritten, to ParseOverpassXml and checks the one result
 * struct it returns. A good answer has status Ok, a polyline per usable way and counts of ways,
 * nodes and skipped ways. Other answers are told apart as Invalid for text refused as XML, Empty
 * for sound XML without ways or nodes, and TooLarge for text above a byte limit; the error text
 * then says why.
 */
#include "game/routes/overpass_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_data.h"

namespace kemu {
namespace {

std::string ReadData(const std::string& name) { return test::ReadTestData("overpass/" + name); }

TEST(OverpassXmlTest, ReadsTheOldTownAnswerIntoOnePolylinePerWay) {
  const std::string text = ReadData("monaco-ville-300m.osm");
  // Pins the file itself, so a changed or converted copy fails here and not in the counts below;
  // the cap test relies on the same size.
  ASSERT_EQ(text.size(), 51014u);
  const OverpassParseResult r = ParseOverpassXml(text);
  ASSERT_EQ(r.status, OverpassParseStatus::Ok) << r.error;
  EXPECT_EQ(r.wayCount, 75);
  EXPECT_EQ(r.nodeCount, 428);
  ASSERT_EQ(r.polylines.size(), 75u);
  std::size_t points = 0;
  for (const auto& line : r.polylines) points += line.size();
  // More points than the 428 nodes, as a node that several ways pass through counts in each of
  // them.
  EXPECT_EQ(points, 540u);
  // First way (4227157) starts at node 25182821.
  EXPECT_DOUBLE_EQ(r.polylines[0][0].lon, 7.4238567);
  EXPECT_DOUBLE_EQ(r.polylines[0][0].lat, 43.7318168);
}

TEST(OverpassXmlTest, WaysWithFewerThanTwoResolvedNodesAreIgnored) {
  const std::string all = ReadData("monaco-all-walkable.osm");
  const OverpassParseResult r = ParseOverpassXml(all);
  ASSERT_EQ(r.status, OverpassParseStatus::Ok) << r.error;
  EXPECT_EQ(r.wayCount, 2673);
  EXPECT_EQ(r.nodeCount, 24031);
  EXPECT_EQ(r.polylines.size(), 2671u);
  // 2673 ways less the 2 skipped leave the 2671 polylines.
  EXPECT_EQ(r.skippedWays, 2);

  // A reference to a node the answer lacks is skipped, not trusted.
  const OverpassParseResult small =
      ParseOverpassXml(R"(<osm><node id="1" lat="43.73" lon="7.42"/><node id="2" lat="43.74" lon="7.43"/>)"
                       R"(<way id="10"><nd ref="1"/><nd ref="99"/><nd ref="2"/></way>)"
                       R"(<way id="11"><nd ref="1"/><nd ref="98"/></way></osm>)");
  ASSERT_EQ(small.status, OverpassParseStatus::Ok) << small.error;
  ASSERT_EQ(small.polylines.size(), 1u);
  // Way 10 loses node 99 but still has two points and is kept in order; way 11 is left with one
  // point and is skipped.
  EXPECT_EQ(small.polylines[0], (GeoPolyline{{43.73, 7.42}, {43.74, 7.43}}));
  EXPECT_EQ(small.skippedWays, 1);
}

TEST(OverpassXmlTest, BrokenOrHostileAnswersAreRefused) {
  // Nested entities: d is ten c, c is ten b, b is ten a, so one &d; would grow to 1000 times
  // "lol", 3000 characters. The expected error names the document type, not the expansion.
  const std::string laughs =
      R"(<?xml version="1.0"?><!DOCTYPE osm [<!ENTITY a "lol"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
      R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>)"
      R"(<osm><node id="1" lat="43.7" lon="7.4"><tag k="name" v="&d;"/></node></osm>)";
  const std::string external =
      R"(<?xml version="1.0"?><!DOCTYPE osm [<!ENTITY x SYSTEM "file:///etc/passwd">]><osm>&x;</osm>)";
  struct Case {
    const char* name;
    std::string text;
    OverpassParseStatus status;
    const char* errorPart;
  };
  const Case cases[] = {
      {"entity expansion", laughs, OverpassParseStatus::Invalid, "document type"},
      {"external entity", external, OverpassParseStatus::Invalid, "document type"},
      {"undeclared entity", R"(<osm><node id="1" lat="1" lon="&x;"/></osm>)", OverpassParseStatus::Invalid, "entity"},
      {"truncated", R"(<osm><node id="1" lat="43.7" lon="7.4"/><way id="2"><nd ref="1"/>)",
       OverpassParseStatus::Invalid, "not valid XML"},
      {"an HTML error page", "<html><body>rate limited</html>", OverpassParseStatus::Invalid, "not valid XML"},
      {"not XML at all", "runtime error: Query timed out", OverpassParseStatus::Invalid, "not valid XML"},
      {"empty text", "", OverpassParseStatus::Invalid, "not valid XML"},
      {"no ways", R"(<osm><node id="1" lat="43.7" lon="7.4"/></osm>)", OverpassParseStatus::Empty, "0 ways"},
      {"no nodes", R"(<osm><way id="2"><nd ref="1"/></way></osm>)", OverpassParseStatus::Empty, "0 nodes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OverpassParseResult r = ParseOverpassXml(c.text);
    EXPECT_EQ(r.status, c.status) << r.error;
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
    // A refusal hands back no partial lines, even from the truncated text whose node was readable.
    EXPECT_TRUE(r.polylines.empty());
  }
}

TEST(OverpassXmlTest, AnswerOverTheCapIsNotParsed) {
  const std::string text = ReadData("monaco-ville-300m.osm");
  const OverpassParseResult r = ParseOverpassXml(text, {.maxBytes = 50000});
  EXPECT_EQ(r.status, OverpassParseStatus::TooLarge);
  EXPECT_NE(r.error.find("51014 bytes"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace kemu
