/*
 * Checks how the baked walking legs between buildings are read from JSON, written back and cached.
 * Parsing is tested on plain strings and reports success, the number of skipped values and the
 * path of the first one. The loading tests replace the asset reader with a fake that holds texts
 * and counts reads, so they can tell a cached answer from a new read. The last test uses the
 * shipped asset and checks that its legs form one continuous chain.
 */
#include "game/routes/baked_route_legs.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "game/routes/baked_asset_text.h"
#include "tests/game/routes/fake_asset_texts.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

TEST(BakedRouteLegsTest, ParseReadsEveryFieldByName) {
  const BakedRouteLegsParse parse = ParseBakedRouteLegs(R"({"legs": [
    {"routeId": "ruta_a", "fromBuildingId": "palacio", "toBuildingId": "catedral",
     "fromLat": 43.731, "fromLon": 7.4207, "toLat": 43.7303, "toLon": 7.4224,
     "lengthMeters": 220.5, "bakedUtc": "2024-05-01T10:00:00Z", "source": "kemu-route",
     "points": [{"lat": 43.731, "lon": 7.4207}, {"lat": 43.7303, "lon": 7.4224}]},
    {"toBuildingId": "museo"}]})");
  ASSERT_TRUE(parse.ok);
  EXPECT_EQ(parse.skipped, 0);
  ASSERT_EQ(parse.asset.legs.size(), 2u);
  const BakedRouteLegs::Leg& leg = parse.asset.legs[0];
  EXPECT_EQ(leg.routeId, "ruta_a");
  EXPECT_EQ(leg.fromBuildingId, "palacio");
  EXPECT_EQ(leg.toBuildingId, "catedral");
  EXPECT_DOUBLE_EQ(leg.fromLat, 43.731);
  EXPECT_DOUBLE_EQ(leg.toLon, 7.4224);
  EXPECT_FLOAT_EQ(leg.lengthMeters, 220.5f);
  EXPECT_EQ(leg.bakedUtc, "2024-05-01T10:00:00Z");
  EXPECT_EQ(leg.source, "kemu-route");
  EXPECT_EQ(leg.points, (std::vector<GeoPoint>{{43.731, 7.4207}, {43.7303, 7.4224}}));
  // Missing fields keep their defaults.
  const BakedRouteLegs::Leg& bare = parse.asset.legs[1];
  EXPECT_EQ(bare.toBuildingId, "museo");
  EXPECT_EQ(bare.fromBuildingId, "");
  EXPECT_EQ(bare.fromLat, 0.0);
  EXPECT_TRUE(bare.points.empty());
  // Only legs with a real polyline become graph lines.
  const std::vector<GeoPolyline> lines = parse.asset.ToGeoPolylines();
  // The second leg has no points, so only the first one gives a line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0][1], (GeoPoint{43.7303, 7.4224}));
}

// A bad value costs only itself, and its leg or point list goes on with the rest. An incomplete or
// out-of-range point is dropped whole, since half a coordinate is of no use.
TEST(BakedRouteLegsTest, BadValuesLoseOnlyThemselves) {
  const BakedRouteLegsParse parse = ParseBakedRouteLegs(R"({"legs": [
    {"fromBuildingId": 12, "toLat": "43.7", "lengthMeters": 1e300,
     "points": [{"lat": 43.73, "lon": 7.42}, {"lat": 43.73},
      {"lat": "43.7", "lon": 7.42}, [43.7, 7.4], {"lat": 95, "lon": 7.4}, {"lat": 43.74, "lon": 7.43}]},
    "not a leg"]})");
  ASSERT_TRUE(parse.ok);
  ASSERT_EQ(parse.asset.legs.size(), 1u);
  EXPECT_EQ(parse.asset.legs[0].points.size(), 2u);
  EXPECT_EQ(parse.asset.legs[0].fromBuildingId, "");
  EXPECT_EQ(parse.asset.legs[0].toLat, 0.0);
  EXPECT_EQ(parse.asset.legs[0].lengthMeters, 0.0f);  // beyond a float: it would read as infinity
  // Three fields of the leg, four of its six points and the entry that is no object add up to 8.
  EXPECT_EQ(parse.skipped, 8);
  // The path names the first skipped value in reading order, so an author can find it in the file.
  EXPECT_EQ(parse.firstSkipped, "legs[0].fromBuildingId");
}

TEST(BakedRouteLegsTest, TextThatIsNoAssetIsRejected) {
  // Empty text, cut-off JSON, and an array or a string at the root all fail, each with a message.
  // An empty object passes, because a missing list only means no legs.
  for (const char* text : {"", "{\"legs\": [", "[1, 2]", "\"legs\""}) {
    SCOPED_TRACE(text);
    const BakedRouteLegsParse parse = ParseBakedRouteLegs(text);
    EXPECT_FALSE(parse.ok);
    EXPECT_FALSE(parse.error.empty());
  }
  EXPECT_TRUE(ParseBakedRouteLegs("{}").ok);
}

TEST(BakedRouteLegsTest, JsonRoundTripKeepsTheLegs) {
  BakedRouteLegs asset;
  asset.legs.push_back({"r",
                        "a",
                        "b",
                        43.731,
                        7.4207,
                        43.7303,
                        7.4224,
                        220.96f,
                        "2024-05-01T10:00:00Z",
                        "kemu-route",
                        {{43.7309889, 7.4206815}, {43.73, 7.42}}});
  const std::string json = BakedRouteLegsToJson(asset);
  // The float must be written in its short form. Widened to a double it would print extra digits
  // after 220.96, and the comma in the pattern rules those out.
  EXPECT_NE(json.find("\"lengthMeters\": 220.96,"), std::string::npos);
  EXPECT_LT(json.find("\"routeId\""), json.find("\"points\""));  // declaration order
  const BakedRouteLegsParse parse = ParseBakedRouteLegs(json);
  ASSERT_TRUE(parse.ok);
  ASSERT_EQ(parse.asset.legs.size(), 1u);
  const BakedRouteLegs::Leg& leg = parse.asset.legs[0];
  // Compared exactly: the coordinates are doubles and must survive the text form without loss.
  EXPECT_EQ(leg.points, asset.legs[0].points);
  EXPECT_EQ(leg.toBuildingId, "b");
  EXPECT_FLOAT_EQ(leg.lengthMeters, 220.96f);
}

TEST(BakedRouteLegsTest, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  BakedRouteLegs asset;
  asset.legs.push_back({});
  // The bytes FB and FF cannot occur in UTF-8. Each one becomes a single U+FFFD, the bytes EF BF
  // BD, while the valid text beside it is kept.
  asset.legs[0].routeId = "\xfb";
  asset.legs[0].bakedUtc = "2024\xff";
  std::string json;
  ASSERT_NO_THROW(json = BakedRouteLegsToJson(asset));
  const BakedRouteLegsParse parse = ParseBakedRouteLegs(json);
  ASSERT_TRUE(parse.ok) << parse.error;
  EXPECT_EQ(parse.asset.legs.at(0).routeId, "\xef\xbf\xbd");
  EXPECT_EQ(parse.asset.legs.at(0).bakedUtc, "2024\xef\xbf\xbd");
}

class BakedRouteLegsLoadTest : public ::testing::Test {
 protected:
  // Sets what the fake reader returns for the asset's path; it has no effect on an answer that is
  // already cached.
  void SetText(std::string text) { assets_.texts[std::string(BakedRouteLegs::ResourcesPath)] = text; }
  // Gives 0 when the path has not been read, because the map lookup creates the missing entry.
  int Reads() { return assets_.reads[std::string(BakedRouteLegs::ResourcesPath)]; }

  test::TestWorld world_;
  test::FakeAssetTexts assets_;  // after the world: the reader is this test's setting
};

TEST_F(BakedRouteLegsLoadTest, LoadRemembersEvenAMissingAssetUntilInvalidated) {
  EXPECT_EQ(BakedRouteLegs::Load(), nullptr);
  SetText(R"({"legs": [{"toBuildingId": "museo"}]})");
  // The text exists by now, but the earlier miss is still remembered, and the read count stays at
  // 1.
  EXPECT_EQ(BakedRouteLegs::Load(), nullptr);
  EXPECT_EQ(Reads(), 1);
  BakedRouteLegs::Invalidate();
  const auto first = BakedRouteLegs::Load();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->legs.size(), 1u);
  EXPECT_EQ(BakedRouteLegs::Load(), first);  // the same object: callers compare by identity
  // One read found nothing and one followed Invalidate(); the last Load() came from the cache.
  EXPECT_EQ(Reads(), 2);
}

TEST_F(BakedRouteLegsLoadTest, BrokenAssetWarnsAndCountsAsMissing) {
  SetText("{\"legs\": [");
  // The capture must exist before Load(), which logs the warning while it reads.
  engine::LogCapture log;
  EXPECT_EQ(BakedRouteLegs::Load(), nullptr);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[BakedRouteLegs] No se pudieron leer los tramos horneados: "), 1);
}

TEST(BakedRouteLegsTest, ShippedLegsJoinTheOldTownLandmarksInOrder) {
  // No fake reader is set here, so Load() reads the asset from the project's own resources.
  test::TestWorld world;
  const auto asset = BakedRouteLegs::Load();
  ASSERT_NE(asset, nullptr);
  ASSERT_EQ(asset->legs.size(), 3u);
  for (size_t i = 0; i < asset->legs.size(); ++i) {
    const BakedRouteLegs::Leg& leg = asset->legs[i];
    SCOPED_TRACE(leg.fromBuildingId + " -> " + leg.toBuildingId);
    // Each leg has to start at the building where the one before it ended; the first has no
    // predecessor.
    if (i > 0) {
      EXPECT_EQ(leg.fromBuildingId, asset->legs[i - 1].toBuildingId);
    }
    ASSERT_GE(leg.points.size(), 2u);
    // The polyline's ends may lie up to 10 m from the building coordinates, since a street path
    // need not touch the building's exact point.
    EXPECT_LT(HaversineMeters(leg.points.front(), {leg.fromLat, leg.fromLon}), 10);
    EXPECT_LT(HaversineMeters(leg.points.back(), {leg.toLat, leg.toLon}), 10);
    EXPECT_GT(leg.lengthMeters, 100);
  }
}

}  // namespace
}  // namespace kemu
