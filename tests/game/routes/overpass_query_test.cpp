/*
 * Checks the Overpass query text as exact bytes: recorded queries are rebuilt from their inputs
 * and compared, and a tiny box near 0,0 shows that small coordinates are written in plain digits.
 */
#include "game/routes/overpass_query.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/test_data.h"

namespace kemu {
namespace {

TEST(OverpassQueryTest, BuildOverpassQueryMatchesEveryRecordedQueryByteForByte) {
  std::istringstream in(test::ReadTestData("overpass/queries.txt"));
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string file, latText, lonText, halfText, expected;
    ASSERT_TRUE(fields >> file >> latText >> lonText >> halfText >> expected) << line;
    SCOPED_TRACE(file);
    EXPECT_EQ(BuildOverpassQuery(std::stod(latText), std::stod(lonText), std::stod(halfText)), expected);
    ++checked;
  }
  // An empty list would run the loop zero times, so a minimum count keeps that from passing.
  EXPECT_GE(checked, 2);
}

TEST(OverpassQueryTest, NumbersNeverUseExponentsOrGrouping) {
  // Near the equator and the meridian the shortest text would be "8.98e-06".
  const std::string q = BuildOverpassQuery(0.0, -0.000001, 1.0);
  // The box opens right after the last bracketed setting, so the comparison starts there.
  const std::size_t open = q.find("](");
  ASSERT_NE(open, std::string::npos);
  EXPECT_EQ(q.substr(open + 1),
            "(-0.00000898311174991017,-0.00000998311174991017,0.00000898311174991017,"
            "0.000007983111749910169);(._;>;);out;");
}

}  // namespace
}  // namespace kemu
