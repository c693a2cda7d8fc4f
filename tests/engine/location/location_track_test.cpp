/*
 * Checks how LoadLocationTrack turns CSV and GPX text into points whose times count from the first
 * one, and how it refuses bad input with `ok` false and an error that names the file. The fixture
 * writes each text into a temporary folder and passes the resulting path to the loader, with an
 * extension that matches the format of the text. Tables of malformed texts run through one helper
 * that checks the file name, the line number and the message together. The final test loads the
 * sample track from the source tree and checks its route, pace and attribution.
 */
#include "engine/location/location_track.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

using engine::LoadLocationTrack;

// A fresh folder per test for track files.
class LocationTrackTest : public ::testing::Test {
 protected:
  // Returns the full path so that a call can be nested directly inside LoadLocationTrack.
  std::string Write(const std::string& name, const std::string& text) {
    kemu::test::WriteFile(dir_ / name, text);
    return dir_ / name;
  }
  // Each case's text goes to its own file; the error must start with that file's name.
  struct BadCase {
    const char* text;
    const char* expected;  // what follows the file name
  };
  // Taking the array by reference lets the compiler deduce N, so a table can grow without a
  // separate count.
  template <std::size_t N>
  void ExpectErrors(const BadCase (&cases)[N], const std::string& extension) {
    for (std::size_t i = 0; i < N; ++i) {
      SCOPED_TRACE(cases[i].text);
      const std::string path = Write("bad" + std::to_string(i) + extension, cases[i].text);
      const auto r = LoadLocationTrack(path);
      EXPECT_FALSE(r.ok);
      // Path and expected text are joined before the search, so the line number must follow the
      // file name directly, as in "bad0.csv:2: latitude". Wording after the expected part is left
      // open.
      EXPECT_NE(r.error.find(path + cases[i].expected), std::string::npos) << r.error;
    }
  }
  kemu::test::TempFolder dir_;
};

// Treats the ground as flat, which is close enough for points a few hundred metres apart. A degree
// of longitude shrinks with the cosine of the latitude: at 43.73 degrees it is about 80 km instead
// of 111 km.
double MetersBetween(double lat1, double lon1, double lat2, double lon2) {
  const double dy = (lat2 - lat1) * 111320.0;
  const double dx = (lon2 - lon1) * 111320.0 * std::cos(lat1 * 3.14159265358979 / 180.0);
  return std::hypot(dx, dy);
}

TEST_F(LocationTrackTest, CsvFieldsCommentsAndDefaults) {
  // Packs several liberties into one text: a comment, CRLF line endings, a blank line and blanks
  // around fields. Only two lines hold points, and only the second gives an accuracy, so the first
  // must get the default.
  const auto untimed = LoadLocationTrack(Write("a.csv", "# a walk\r\n43.73,7.42\r\n\r\n43.7301, 7.4201 ,9.5\r\n"));
  ASSERT_TRUE(untimed.ok) << untimed.error;
  ASSERT_EQ(untimed.track.points.size(), 2u);
  EXPECT_DOUBLE_EQ(untimed.track.points[0].accuracyMeters, engine::kDefaultTrackAccuracyMeters);
  EXPECT_DOUBLE_EQ(untimed.track.points[1].accuracyMeters, 9.5);
  EXPECT_DOUBLE_EQ(untimed.track.points[1].seconds, 1) << "untimed points are a second apart";

  // The raw times 100 and 103.5 must come out as 0 and 3.5. With the first point at 0, the
  // duration equals the time of the last point.
  const auto timed = LoadLocationTrack(Write("b.csv", "43.73,7.42,5,100\n43.7301,7.4201,6,103.5\n"));
  ASSERT_TRUE(timed.ok) << timed.error;
  EXPECT_DOUBLE_EQ(timed.track.points[0].seconds, 0) << "times count from the first point";
  EXPECT_DOUBLE_EQ(timed.track.points[1].seconds, 3.5);
  EXPECT_DOUBLE_EQ(timed.track.durationSec(), 3.5);
}

TEST_F(LocationTrackTest, MalformedTracksNameTheFileAndLine) {
  const BadCase cases[] = {
      {"43.73,7.42\n43.7x,7.42\n", ":2: latitude '43.7x' is not a number"},
      {"43.73,7.42\n43.73\n", ":2: expected lat,lon[,accuracy][,seconds] but found 1 field"},
      {"43.73,,5\n", ":1: missing longitude"},
      {"43.73,7.42,5,1,9\n", ":1: expected lat,lon[,accuracy][,seconds] but found 5 fields"},
      {"# header\n93.1,7.42\n", ":2: latitude 93.1 is outside -90..90"},
      {"43.73,7.42,0\n", ":1: accuracy 0 must be above 0 metres"},
      {"43.73,7.42,5,0\n43.73,7.42,5\n", ":2: this point has no time but earlier ones do"},
      {"43.73,7.42,5,4\n43.73,7.42,5,2\n", ":2: time goes backwards"},
      {"", ": the track has no points"},
      {"# only a comment\n\n", ": the track has no points"},
  };
  ExpectErrors(cases, ".csv");
  // A file that cannot be found is reported with its path in quotes and not as file and line, so
  // this case does not go through ExpectErrors.
  const std::string missing = dir_ / "nowhere.csv";
  const auto r = LoadLocationTrack(missing);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("'" + missing + "'"), std::string::npos) << r.error;
}

// `kemu --track` on a FIFO used to wait in open() for a writer that never came.
TEST_F(LocationTrackTest, OnlyARegularFileIsReadAndRefusalsComeAtOnce) {
  // Nothing opens this FIFO for writing, so a loader that opened it in the usual blocking way
  // would hang the test rather than fail it.
  ASSERT_EQ(::mkfifo((dir_ / "walk.fifo").c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string says;
  };
  // /dev/zero never reaches an end, so reading it before checking its type would not finish. In
  // the FIFO row `/` binds tighter than `+`, so the path is joined before the quotes are added.
  const Case cases[] = {
      {dir_.path(), "'" + dir_.path() + "' is a directory"},
      {dir_ / "walk.fifo", "'" + dir_ / "walk.fifo" + "' is not a regular file (fifo)"},
      {"/dev/zero", "'/dev/zero' is not a regular file (character device)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto r = LoadLocationTrack(c.path);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
}

TEST_F(LocationTrackTest, BadTextIsQuotedCutShortAndEscaped) {
  // The longitude is 100,000 digits and a trailing x. The whole message, path included, must stay
  // under 300 characters, and its quote must show the beginning of the field followed by "...".
  const auto huge = LoadLocationTrack(Write("long.csv", "43.73," + std::string(100000, '7') + "x\n"));
  EXPECT_FALSE(huge.ok);
  EXPECT_LT(huge.error.size(), 300u);
  EXPECT_NE(huge.error.find(":1: longitude '7777"), std::string::npos) << huge.error;
  EXPECT_NE(huge.error.find("777...' is not a number"), std::string::npos) << huge.error;

  // The field holds an escape byte and a byte that is not valid UTF-8. Both must appear in the
  // message as visible text such as \x1b, so that printing the error cannot send a control
  // sequence to the terminal.
  const auto escaped = LoadLocationTrack(Write("esc.csv", "43.7\x1b[2J\xff,7.42\n"));
  EXPECT_NE(escaped.error.find(":1: latitude '43.7\\x1b[2J\\xff' is not a number"), std::string::npos) << escaped.error;
}

TEST_F(LocationTrackTest, GpxTrackPointsWithTimes) {
  const auto r = LoadLocationTrack(Write("walk.gpx", R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <trk><trkseg>
    <trkpt lat="43.7303" lon="7.4228"><ele>60</ele><time>2024-05-01T10:00:00Z</time></trkpt>
    <trkpt lat="43.7304" lon="7.4229"><time>2024-05-01T12:00:02.5+02:00</time></trkpt>
  </trkseg></trk>
</gpx>)"));
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.track.points.size(), 2u);
  EXPECT_DOUBLE_EQ(r.track.points[1].latitude, 43.7304);
  // The second time carries an offset: 12:00:02.5 at +02:00 is 10:00:02.5 in UTC, which is 2.5 s
  // after the first point. Ignoring the offset would give two hours more.
  EXPECT_DOUBLE_EQ(r.track.points[1].seconds, 2.5);
}

// Recorded tracks come from many devices: their times are read loosely.
TEST_F(LocationTrackTest, GpxTimesAreReadLoosely) {
  const auto r = LoadLocationTrack(Write("loose.gpx", R"(<gpx><trk><trkseg>
    <trkpt lat="43.7303" lon="7.4228"><time> 2024-05-01 10:00:00 </time></trkpt>
    <trkpt lat="43.7304" lon="7.4229"><time>2024-05-01T10:00:01.250000001</time></trkpt>
  </trkseg></trk></gpx>)"));
  ASSERT_TRUE(r.ok) << r.error;
  // The text says 1.250000001 s, yet the comparison allows only a few units in the last place of a
  // double. The ninth decimal must therefore have been dropped on reading.
  EXPECT_DOUBLE_EQ(r.track.points[1].seconds, 1.25);
}

TEST_F(LocationTrackTest, MalformedGpxNamesTheFileAndLine) {
  const BadCase cases[] = {
      {"<gpx>\n<trk><trkseg>\n<trkpt lon=\"7.42\"/>\n</trkseg></trk></gpx>", ":3: track point without a lat attribute"},
      {"<gpx>\n<trk><trkseg><trkpt lat=\"43.7\" lon=\"east\"/></trkseg></trk></gpx>", ":2: lon 'east' is not a number"},
      {"<gpx>\n<trkpt lat=\"43.7\" lon=\"7.4\"><time>yesterday</time></trkpt></gpx>", ":2: time 'yesterday' is not"},
      {"<gpx>\n<trk>\n</gpx>", ":3: not a readable GPX file"},
      {"<!DOCTYPE gpx [<!ENTITY a \"aaaa\">]>\n<gpx/>", ":1: entity declarations are not allowed"},
      {"<gpx>\n</gpx>", ": the track has no points"},
  };
  ExpectErrors(cases, ".gpx");
}

// The sample walk must stay a real walk: a fix a second at walking pace, phone-like
// accuracy, inside the old town, past the Palace square and the Cathedral.
TEST_F(LocationTrackTest, ShippedTrackWalksTheOldTown) {
  const std::string path = std::string(KEMU_SOURCE_DIR) + "/resources/tracks/monaco-ville-walk.csv";
  const auto r = LoadLocationTrack(path);
  ASSERT_TRUE(r.ok) << r.error;
  const auto& pts = r.track.points;
  ASSERT_GE(pts.size(), 120u) << "a few minutes of walking";
  // Both start far above any distance in the old town, so the first point replaces them.
  double nearestPalace = 1e9, nearestCathedral = 1e9;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    SCOPED_TRACE(i);
    // Point i must lie exactly i seconds after the start, which rules out gaps and repeated times
    // as well as a wrong order.
    EXPECT_DOUBLE_EQ(pts[i].seconds, static_cast<double>(i));
    EXPECT_GE(pts[i].accuracyMeters, 5.0);
    EXPECT_LE(pts[i].accuracyMeters, 12.0);
    // The box is about 500 m from south to north and 965 m from west to east.
    EXPECT_TRUE(pts[i].latitude > 43.7290 && pts[i].latitude < 43.7335 && pts[i].longitude > 7.4170 &&
                pts[i].longitude < 7.4290);
    if (i > 0) {
      // The points are one second apart, so 3 m between neighbours means a speed limit of 3 m/s.
      EXPECT_LT(MetersBetween(pts[i - 1].latitude, pts[i - 1].longitude, pts[i].latitude, pts[i].longitude), 3.0);
    }
    nearestPalace = std::min(nearestPalace, MetersBetween(pts[i].latitude, pts[i].longitude, 43.7313, 7.4197));
    nearestCathedral = std::min(nearestCathedral, MetersBetween(pts[i].latitude, pts[i].longitude, 43.7303, 7.4228));
  }
  EXPECT_LT(nearestPalace, 90.0);
  EXPECT_LT(nearestCathedral, 40.0);
  std::ifstream in(path);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The attribution is searched for in the raw text, because the loaded points do not carry it.
  EXPECT_NE(text.find("Map data © OpenStreetMap contributors, ODbL"), std::string::npos);
}

}  // namespace
