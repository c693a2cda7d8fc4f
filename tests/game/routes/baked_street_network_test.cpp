/*
 * Checks the baked street network: a text with one header line, which gives a version and a
 * bounding box, followed by one polyline per line. The table runs the parser directly on strings
 * and compares its status, the points kept and the tokens dropped. The loading tests go through
 * the shared cached network with a fake asset reader that counts reads, and look at what is
 * logged. Get(), Available(), Polylines(), Covers() and TryGetCenter() draw on the same cached
 * result until Reset() discards it. The last test builds a street graph from the shipped network.
 */
#include "game/routes/baked_street_network.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/base/log.h"
#include "game/routes/baked_asset_text.h"
#include "tests/game/routes/fake_asset_texts.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// The values after the version are south, west, north and east, in degrees.
constexpr const char* kHeader = "v1 43.7290 7.4170 43.7335 7.4290";

struct ParseCase {
  const char* name;
  std::string text;
  StreetNetworkParseStatus status;
  std::vector<size_t> pointsPerLine;  // one entry per polyline kept
  // Counts badly written points only. Empty tokens from repeated blanks are not counted, nor is a
  // good point lost because its line kept fewer than two.
  int droppedTokens;
};

TEST(BakedStreetNetworkTest, ParseStreetNetworkTable) {
  const std::string h = kHeader;
  // Blanks are judged differently in the two parts: between points a repeated blank is ignored,
  // but in the header it makes the header bad. A header with a line break and nothing after it
  // loads as an empty network, while the same header without the break counts as no text. In the
  // thousands case, 43,731.5,7.421 splits into three parts at its commas and is dropped, which
  // leaves two points. In the case with words, six tokens fail and the last two make the line.
  const std::vector<ParseCase> cases = {
      {"plain",
       h + "\n43.73,7.42 43.731,7.421\n43.73,7.43 43.72,7.43 43.71,7.43\n",
       StreetNetworkParseStatus::Loaded,
       {2, 3},
       0},
      {"CR LF and surrounding blanks",
       h + "\r\n  43.73,7.42 43.731,7.421 \r\n\r\n",
       StreetNetworkParseStatus::Loaded,
       {2},
       0},
      {"exponents and signs",
       h + "\n4.373e1,7.42E0 +43.731,+7.421 43.7,-7.4 .5e2,7.\n",
       StreetNetworkParseStatus::Loaded,
       {4},
       0},
      {"repeated blanks give empty tokens, not bad points",
       h + "\n43.73,7.42   43.731,7.421\n",
       StreetNetworkParseStatus::Loaded,
       {2},
       0},
      {"a tab separates points too", h + "\n43.73,7.42\t43.731,7.421\n", StreetNetworkParseStatus::Loaded, {2}, 0},
      {"semicolon and leading comma lose only their point",
       h + "\n43.73;7.42 43.731,7.421 ,7.43 43.732,7.422\n",
       StreetNetworkParseStatus::Loaded,
       {2},
       2},
      {"words, extra comma, nan and out-of-range values are bad points",
       h + "\nabc 43.73,7.42,1 nan,7.4 43.7,inf 95,7.4 43.7,181 43.73,7.42 43.731,7.421\n",
       StreetNetworkParseStatus::Loaded,
       {2},
       6},
      {"a line left with one point is dropped",
       h + "\n43.73,7.42 x,y\n43.73,7.42\n",
       StreetNetworkParseStatus::Loaded,
       {},
       1},
      {"thousands separator is not a decimal point",
       h + "\n43.730,7.420 43,731.5,7.421 43.74,7.42\n",
       StreetNetworkParseStatus::Loaded,
       {2},
       1},
      {"extra header tokens are ignored",
       h + " extra 12\n43.73,7.42 43.731,7.421\n",
       StreetNetworkParseStatus::Loaded,
       {2},
       0},
      {"UTF-8 byte order mark",
       "\xEF\xBB\xBF" + h + "\n43.73,7.42 43.731,7.421\n",
       StreetNetworkParseStatus::Loaded,
       {2},
       0},
      {"header and a line break only", h + "\n", StreetNetworkParseStatus::Loaded, {}, 0},
      {"header without a line break", h, StreetNetworkParseStatus::NoText, {}, 0},
      {"empty text", "", StreetNetworkParseStatus::NoText, {}, 0},
      {"double blank in the header",
       "v1 43.7290  7.4170 43.7335 7.4290\n43.73,7.42 43.731,7.421\n",
       StreetNetworkParseStatus::BadHeader,
       {},
       0},
      {"wrong version",
       "v2 43.7290 7.4170 43.7335 7.4290\n43.73,7.42 43.731,7.421\n",
       StreetNetworkParseStatus::BadHeader,
       {},
       0},
      {"too few header values",
       "v1 43.7290 7.4170 43.7335\n43.73,7.42 43.731,7.421\n",
       StreetNetworkParseStatus::BadHeader,
       {},
       0},
      {"decimal comma in the header",
       "v1 43,7290 7.4170 43.7335 7.4290\n43.73,7.42 43.731,7.421\n",
       StreetNetworkParseStatus::BadHeader,
       {},
       0},
      {"reversed box",
       "v1 43.7335 7.4170 43.7290 7.4290\n43.73,7.42 43.731,7.421\n",
       StreetNetworkParseStatus::BadHeader,
       {},
       0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const StreetNetworkParse parse = ParseStreetNetwork(c.text);
    EXPECT_EQ(parse.status, c.status);
    // A message is present exactly when the header is bad; text that counts as missing has none.
    EXPECT_EQ(parse.status == StreetNetworkParseStatus::BadHeader, !parse.error.empty());
    // This must stop the case on a mismatch, because the loop below indexes both lists together.
    ASSERT_EQ(parse.network.polylines.size(), c.pointsPerLine.size());
    for (size_t i = 0; i < c.pointsPerLine.size(); ++i) {
      EXPECT_EQ(parse.network.polylines[i].size(), c.pointsPerLine[i]);
    }
    EXPECT_EQ(parse.droppedTokens, c.droppedTokens);
  }
}

TEST(BakedStreetNetworkTest, ParseReadsLatitudeFirstAndTheBox) {
  // The exponents must be applied: 4.373e1 is 43.73 and -7.421e-1 is -0.7421. The first number of
  // a pair is the latitude.
  const StreetNetworkParse parse = ParseStreetNetwork(std::string(kHeader) + "\n4.373e1,7.42 43.731,-7.421e-1\n");
  ASSERT_EQ(parse.network.polylines.size(), 1u);
  EXPECT_DOUBLE_EQ(parse.network.polylines[0][0].lat, 43.73);
  EXPECT_DOUBLE_EQ(parse.network.polylines[0][0].lon, 7.42);
  EXPECT_DOUBLE_EQ(parse.network.polylines[0][1].lon, -0.7421);
  EXPECT_DOUBLE_EQ(parse.network.south, 43.7290);
  EXPECT_DOUBLE_EQ(parse.network.west, 7.4170);
  EXPECT_DOUBLE_EQ(parse.network.north, 43.7335);
  EXPECT_DOUBLE_EQ(parse.network.east, 7.4290);
  double lat = 0, lon = 0;
  EXPECT_TRUE(parse.network.TryGetCenter(lat, lon));
  // The centre is the midpoint of the header's box, about 43.73125 and 7.423, and does not depend
  // on the points.
  EXPECT_DOUBLE_EQ(lat, (43.7290 + 43.7335) / 2);
  EXPECT_DOUBLE_EQ(lon, (7.4170 + 7.4290) / 2);
}

TEST(BakedStreetNetworkTest, CoversShrinksTheBoxByTheMargin) {
  BakedStreetNetworkData network = ParseStreetNetwork(std::string(kHeader) + "\n43.73,7.42 43.731,7.421\n").network;
  // Metres become degrees of latitude at 111320 m per degree, so 50 m is about 0.00045. A point
  // that far inside the southern edge passes margins of 0 and 40 m and fails one of 80 m.
  const double fiftyMetres = 50 / 111320.0;
  EXPECT_TRUE(network.Covers(43.7290 + fiftyMetres, 7.423, 0));
  EXPECT_TRUE(network.Covers(43.7290 + fiftyMetres, 7.423, 40));
  EXPECT_FALSE(network.Covers(43.7290 + fiftyMetres, 7.423, 80));
  // A degree of longitude shrinks with the cosine of the latitude, about 0.72 here, so the same 50
  // m takes about 0.00062 degrees to the east.
  const double fiftyMetresEast = 50 / (111320.0 * std::cos(43.731 * 3.14159265358979 / 180));
  EXPECT_FALSE(network.Covers(43.731, 7.4290 - fiftyMetresEast, 80));
  EXPECT_TRUE(network.Covers(43.731, 7.4290 - fiftyMetresEast, 40));
  EXPECT_FALSE(network.Covers(43.72, 7.423, 0));
  // The box is still set, but without any polyline the network counts as unavailable and covers
  // nothing.
  network.polylines.clear();
  EXPECT_FALSE(network.Covers(43.731, 7.423, 0));  // not available
}

class BakedStreetNetworkLoadTest : public ::testing::Test {
 protected:
  test::TestWorld world_;
  test::FakeAssetTexts assets_;  // after the world: the reader is this test's setting
  // These references bind to members of assets_, so they have to be declared after it.
  std::map<std::string, std::string>& texts_ = assets_.texts;
  std::map<std::string, int>& reads_ = assets_.reads;
};

TEST_F(BakedStreetNetworkLoadTest, LoadsOncePerProcessAndLogsTheCount) {
  texts_["KeMuRoutes/StreetNetwork"] = std::string(kHeader) + "\n43.73,7.42 43.731,7.421\n43.73,7.42 43.72,7.42\n";
  LogCapture log;
  EXPECT_TRUE(BakedStreetNetwork::Available());
  EXPECT_EQ(BakedStreetNetwork::Polylines().size(), 2u);
  EXPECT_TRUE(BakedStreetNetwork::Covers(43.731, 7.423, 80));
  // Both calls must give the same object, not merely equal contents.
  EXPECT_EQ(BakedStreetNetwork::Get(), BakedStreetNetwork::Get());
  // The first call loaded the asset, and every later one used the cached network.
  EXPECT_EQ(reads_["KeMuRoutes/StreetNetwork"], 1);
  EXPECT_EQ(log.count(LogLevel::Info, "[BakedStreetNetwork] Red de calles horneada cargada: 2 calles."), 1);
}

TEST_F(BakedStreetNetworkLoadTest, BadHeaderWarnsOnceAndIsNotRetried) {
  // The double blank after the first number spoils the header, although the street line below it
  // is well formed.
  texts_["KeMuRoutes/StreetNetwork"] = "v1 43.7290  7.4170 43.7335 7.4290\n43.73,7.42 43.731,7.421\n";
  LogCapture log;
  EXPECT_FALSE(BakedStreetNetwork::Available());
  EXPECT_FALSE(BakedStreetNetwork::Covers(43.731, 7.423, 0));
  double lat = 0, lon = 0;
  EXPECT_FALSE(BakedStreetNetwork::TryGetCenter(lat, lon));
  EXPECT_TRUE(BakedStreetNetwork::Polylines().empty());
  // The failure is cached like a success: four queries cause one read and one warning.
  EXPECT_EQ(reads_["KeMuRoutes/StreetNetwork"], 1);
  EXPECT_EQ(log.count(LogLevel::Warning, "[BakedStreetNetwork] No se pudo leer la red horneada: "), 1);
  // Checks the total as well, so no success line may appear next to the warning.
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(BakedStreetNetworkLoadTest, MissingOrHeaderOnlyAssetIsQuietlyUnavailable) {
  // There is no line break after the header, so this counts as having no text. The default path
  // has no entry at all, and both cases must stay silent.
  texts_["KeMuRoutes/HeaderOnly"] = kHeader;
  LogCapture log;
  EXPECT_FALSE(BakedStreetNetwork::Available());
  EXPECT_FALSE(BakedStreetNetwork::Get("KeMuRoutes/HeaderOnly")->Available());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(BakedStreetNetworkLoadTest, BadPointsAreCountedInOneWarning) {
  texts_["KeMuRoutes/StreetNetwork"] =
      std::string(kHeader) + "\n43.73;7.42 43.73,7.42 43.731,7.421\n43.73,7.42 ,7 43.72,7.42\n";
  LogCapture log;
  EXPECT_EQ(BakedStreetNetwork::Polylines().size(), 2u);
  EXPECT_EQ(
      log.count(LogLevel::Warning, "Se descartaron 2 puntos mal escritos; el primero en la linea 2: \"43.73;7.42\""),
      1);
}

TEST_F(BakedStreetNetworkLoadTest, ResetReadsAgain) {
  texts_["KeMuRoutes/StreetNetwork"] = std::string(kHeader) + "\n43.73,7.42 43.731,7.421\n";
  EXPECT_TRUE(BakedStreetNetwork::Available());
  BakedStreetNetwork::Reset();
  // With the text gone, an answer still held in the cache would show up as available.
  texts_.clear();
  EXPECT_FALSE(BakedStreetNetwork::Available());
  // The second attempt counts as a read even though it finds nothing.
  EXPECT_EQ(reads_["KeMuRoutes/StreetNetwork"], 2);
}

TEST(BakedStreetNetworkTest, ShippedOldTownNetworkLoadsFromTheResourcesFolder) {
  test::TestWorld world;
  EXPECT_TRUE(BakedStreetNetwork::Available());
  // Tied to the shipped asset, so baking it again with a different number of streets means
  // changing this number too.
  EXPECT_EQ(BakedStreetNetwork::Polylines().size(), 267u);
  const LocalStreetGraph graph = BakedStreetNetwork::Get()->BuildGraph();
  // The graph takes the centre of the header's box as its reference point.
  EXPECT_DOUBLE_EQ(graph.RefLat(), (43.7290 + 43.7335) / 2);
  EXPECT_DOUBLE_EQ(graph.RefLon(), (7.4170 + 7.4290) / 2);
  EXPECT_FLOAT_EQ(graph.MergeTolerance(), 1.0f);
  EXPECT_GT(graph.EdgeCount(), 1000);
}

}  // namespace
}  // namespace kemu
