/*
 * Checks text measurement against known advances of the font. MeasureText returns lines and
 * positioned glyphs, MeasureTextSize the size alone, and LineHeight the height of a line; the
 * tests hold the three to the same figures. Most use a size at which one design unit is one pixel,
 * so widths can be added up by hand. The last test swaps the active resource folder for broken
 * ones and has to put the world's own back before it measures again.
 */
#include "engine/ui/text/text_measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/store/resources.h"
#include "engine/ui/canvas/rich_text_model.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

// At 2048 pixels a design unit of DejaVu Sans (2048 to the em) is one pixel,
// so the figures below are the font's own: "x" 1212, " " 651, "A" and "V"
// 1401 with a kerning of -131, "n" and "ñ" 1298, .notdef 1229; bold "x" 1321.
constexpr float kUnit = 2048;

// A wrap width of 0 means that lines are broken at line breaks alone.
TextMeasureStyle Style(float size, float wrap = 0) {
  TextMeasureStyle s;
  s.fontSize = size;
  s.wrapWidth = wrap;
  return s;
}

// The characters of each line, as UTF-8.
std::vector<std::string> LinesOf(const TextMeasurement& m) {
  std::vector<std::string> out;
  for (const auto& line : m.lines) {
    std::string text;
    // Glyphs lie in one list and a line is a range of it. The spaces and the break that end a line
    // belong to that line, hence "xx " and "xx\n" in the expected values.
    for (std::size_t i = line.firstGlyph; i < line.firstGlyph + line.glyphCount; ++i)
      AppendUtf8(text, m.glyphs[i].codePoint);
    out.push_back(text);
  }
  return out;
}

class TextMeasureTest : public ::testing::Test {
 protected:
  // Its resources supply the fonts for the measurements.
  kemu::test::TestWorld w;
};

TEST_F(TextMeasureTest, ALineIsTheFacesLineHeight) {
  // 2384 / 2048 = 1.1640625 of the font size.
  EXPECT_FLOAT_EQ(LineHeight(100), 116.40625f);  // (1901 + 483) / 2048 of the size
  EXPECT_FLOAT_EQ(LineHeight(100, FontFaceKind::Bold), 116.40625f);
  const TextMeasurement one = MeasureText("x", Style(100));
  EXPECT_TRUE(one.ok) << one.error;
  EXPECT_FLOAT_EQ(one.height, 116.40625f);
  EXPECT_FLOAT_EQ(MeasureText("x\nx", Style(100)).height, 2 * 116.40625f);
  EXPECT_FLOAT_EQ(MeasureText("x\n", Style(100)).height, 2 * 116.40625f) << "a final line break starts a line";
  // Empty text has no line at all, unlike a lone line break, which would leave a line behind it.
  EXPECT_FLOAT_EQ(MeasureText("", Style(100)).height, 0);
  EXPECT_TRUE(MeasureText("", Style(100)).lines.empty());
}

TEST_F(TextMeasureTest, WrapsAtTheLastFittingSpaceAndInsideALongWord) {
  struct Case {
    const char* text;
    // In "xx xx" the first word and its space make 2424 + 651 = 3075, over the 3000 allowed, yet
    // the space stays on the line and is left out of its width. In "x x xx" the first two letters
    // take 3075, and one more space and x would reach 4938, over 4000. A word wider than the limit
    // is cut where the next glyph would not fit: two x take 2424, three would take 3636.
    float wrap;
    std::vector<std::string> lines;
    std::vector<float> widths;  // without the spaces that end a line
  } cases[] = {
      {"xx", 0, {"xx"}, {2424}},
      {"xx", 2424, {"xx"}, {2424}},  // exactly as wide as the width
      {"xx xx", 3000, {"xx ", "xx"}, {2424, 2424}},
      {"x x xx", 4000, {"x x ", "xx"}, {3075, 2424}},  // the last space that fits, not the first
      {"xxxxx", 3000, {"xx", "xx", "x"}, {2424, 2424, 1212}},
      {"x xxxxx", 3000, {"x ", "xx", "xx", "x"}, {1212, 2424, 2424, 1212}},
      {"xx\nx", 0, {"xx\n", "x"}, {2424, 1212}},
      {"x\n\nx", 10000, {"x\n", "\n", "x"}, {1212, 0, 1212}},
      {"x   ", 1300, {"x   "}, {1212}},  // spaces never wrap: they hang past the width
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TextMeasurement m = MeasureText(c.text, Style(kUnit, c.wrap));
    ASSERT_TRUE(m.ok) << m.error;
    EXPECT_EQ(LinesOf(m), c.lines);
    ASSERT_EQ(m.lines.size(), c.widths.size());
    float widest = 0;
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
      const MeasuredLine& line = m.lines[i];
      EXPECT_FLOAT_EQ(line.width, c.widths[i]) << "line " << i;
      EXPECT_FLOAT_EQ(line.top, static_cast<float>(i) * LineHeight(kUnit));
      // A line without glyphs has no first glyph to look at.
      if (line.glyphCount > 0) {
        EXPECT_FLOAT_EQ(m.glyphs[line.firstGlyph].x, 0) << "each line starts at its left";
      }
      for (std::size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g)
        EXPECT_EQ(m.glyphs[g].line, static_cast<int>(i));
      widest = std::max(widest, line.width);
    }
    // The block is as wide as its widest line, again without the spaces at line ends.
    EXPECT_FLOAT_EQ(m.width, widest);
    EXPECT_FLOAT_EQ(m.height, static_cast<float>(c.lines.size()) * LineHeight(kUnit));
  }
}

TEST_F(TextMeasureTest, GlyphsAreCodePointsWithTheirPenPositions) {
  const TextMeasurement n = MeasureText("\xC3\xB1", Style(kUnit));  // "ñ", two bytes
  ASSERT_EQ(n.glyphs.size(), 1u);
  EXPECT_EQ(n.glyphs[0].codePoint, U'\u00F1');
  EXPECT_FLOAT_EQ(n.glyphs[0].advance, 1298);
  EXPECT_FLOAT_EQ(n.width, MeasureText("n", Style(kUnit)).width);

  const TextMeasurement xs = MeasureText("x x", Style(kUnit));
  ASSERT_EQ(xs.glyphs.size(), 3u);
  EXPECT_FLOAT_EQ(xs.glyphs[1].x, 1212);
  // The x and the space before it: 1212 + 651. The last x brings the width to 3075.
  EXPECT_FLOAT_EQ(xs.glyphs[2].x, 1863);
  EXPECT_FLOAT_EQ(xs.width, 3075);
}

TEST_F(TextMeasureTest, KerningDrawsPairsCloser) {
  const float a = MeasureText("A", Style(kUnit)).width;
  const float v = MeasureText("V", Style(kUnit)).width;
  const TextMeasurement av = MeasureText("AV", Style(kUnit));
  EXPECT_LT(av.width, a + v);
  EXPECT_FLOAT_EQ(av.width, 1401 + 1401 - 131);
  EXPECT_FLOAT_EQ(av.glyphs[0].advance, 1401 - 131) << "the first glyph's advance carries the pair's kerning";
  EXPECT_FLOAT_EQ(av.glyphs[1].x, 1401 - 131);
  // A pair split between two lines is not kerned: each line is as wide as its glyph.
  const TextMeasurement split = MeasureText("AV", Style(kUnit, 1500));
  ASSERT_EQ(split.lines.size(), 2u);
  EXPECT_FLOAT_EQ(split.lines[0].width, 1401);
  EXPECT_FLOAT_EQ(split.glyphs[0].advance, 1401);
}

TEST_F(TextMeasureTest, TagsAreNotMeasuredAndSizeTagsScale) {
  const TextMeasurement plain = MeasureText("Hola mundo", Style(40));
  const TextMeasurement tagged = MeasureText("<color=#ff0000>Hola</color> <i>mundo</i>", Style(40));
  EXPECT_FLOAT_EQ(tagged.width, plain.width);
  EXPECT_FLOAT_EQ(tagged.height, plain.height);
  EXPECT_EQ(tagged.glyphs.size(), plain.glyphs.size());
  TextMeasureStyle literal = Style(40);
  literal.richText = false;
  EXPECT_GT(MeasureText("<i>mundo</i>", literal).width, MeasureText("mundo", literal).width)
      << "without rich text a tag is text";

  // 1212 at the base size and 2424 at double size.
  const TextMeasurement doubled = MeasureText("x<size=200%>x</size>", Style(kUnit));
  EXPECT_FLOAT_EQ(doubled.width, 3 * 1212);
  EXPECT_FLOAT_EQ(doubled.glyphs[1].fontSize, 2 * kUnit);
  EXPECT_FLOAT_EQ(doubled.height, LineHeight(2 * kUnit)) << "a line is as tall as its largest size";
  // 1024 is half of the base size, so the advance is half of 1212.
  EXPECT_FLOAT_EQ(MeasureText("<size=1024>x</size>", Style(kUnit)).width, 606) << "pixel sizes";
  EXPECT_FLOAT_EQ(MeasureText("<b>x</b>", Style(kUnit)).width, 1321) << "bold takes the bold face";
  TextMeasureStyle bold = Style(kUnit);
  bold.face = FontFaceKind::Bold;
  EXPECT_FLOAT_EQ(MeasureText("x", bold).width, 1321);
}

TEST_F(TextMeasureTest, AMissingGlyphTakesTheNotdefAdvance) {
  // Neither CJK ideographs nor private-use code points are in DejaVu Sans.
  for (const char* missing : {"\xE6\xBC\xA2", "\xEE\x80\x80"}) {
    SCOPED_TRACE(missing);
    const TextMeasurement m = MeasureText(missing, Style(kUnit));
    // One glyph for the three bytes of the code point, even though the font has no shape for it.
    ASSERT_EQ(m.glyphs.size(), 1u);
    EXPECT_FLOAT_EQ(m.width, 1229);
  }
}

TEST_F(TextMeasureTest, SizeAloneMatchesTheFullMeasurement) {
  for (const char* text : {"", "Hola", "una frase que se parte en varias lineas", "<size=150%>grande</size>\nchico"}) {
    SCOPED_TRACE(text);
    // Both passes must agree with the full measurement, so a remembered size that differs from a
    // computed one would show up here.
    for (int twice = 0; twice < 2; ++twice) {  // the second answer comes from memory
      const TextSize size = MeasureTextSize(text, Style(30, 200));
      const TextMeasurement full = MeasureText(text, Style(30, 200));
      EXPECT_FLOAT_EQ(size.width, full.width);
      EXPECT_FLOAT_EQ(size.height, full.height);
      EXPECT_TRUE(size.ok);
    }
  }
}

TEST_F(TextMeasureTest, ABrokenOrMissingFontIsRefusedNamingIt) {
  const std::string real = kemu::test::ReadFile(std::string(KEMU_SOURCE_DIR) + "/resources/fonts/DejaVuSans.ttf");
  // Makes sure that the 4000 bytes used below really cut the font short.
  ASSERT_GT(real.size(), 4000u);
  struct Case {
    const char* what;
    std::string bytes;
    bool present;
  } cases[] = {
      {"truncated", real.substr(0, 4000), true},
      {"not a font", std::string(5000, 'k'), true},
      {"empty", "", true},
      {"missing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before the resource folder that reads from it, so it is removed after that one is
    // gone.
    kemu::test::TempFolder folder;
    // For "missing" no file is written, which sets it apart from "empty", a file of no bytes.
    if (c.present) kemu::test::WriteFile(folder / "fonts/DejaVuSans.ttf", c.bytes);
    ResourceFolder broken(folder.path());
    // Uses the same text and style as the failing call below: a size remembered without regard to
    // the folder would come back as ok there.
    ASSERT_TRUE(MeasureTextSize("Hola", Style(20)).ok);  // remembered for the shipped folder only
    LogCapture log;
    // From here until the world's resources are put back, measuring reads the broken folder. The
    // three results are taken first and checked later, so a failed check cannot leave that folder
    // in use after it is destroyed.
    Resources::Use(&broken);
    const TextSize size = MeasureTextSize("Hola", Style(20));
    const TextMeasurement m = MeasureText("Hola", Style(20));
    const float line = LineHeight(20);
    Resources::Use(&w.engine().resources());
    EXPECT_FALSE(m.ok);
    EXPECT_NE(m.error.find("fonts/DejaVuSans.ttf"), std::string::npos) << m.error;
    EXPECT_FLOAT_EQ(m.width, 0);
    EXPECT_FLOAT_EQ(m.height, 0);
    EXPECT_TRUE(m.glyphs.empty());
    EXPECT_FALSE(size.ok);
    EXPECT_FLOAT_EQ(size.width, 0);
    EXPECT_FLOAT_EQ(line, 0);
    // Three calls ran into the same bad font, but the log names it once.
    EXPECT_EQ(log.countContaining("fonts/DejaVuSans.ttf"), 1) << "told once";
    EXPECT_TRUE(MeasureText("Hola", Style(20)).ok) << "the shipped folder measures again";
  }
}

}  // namespace
}  // namespace engine
