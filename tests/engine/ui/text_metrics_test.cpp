#include "engine/ui/canvas/text_metrics.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/canvas.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/canvas/rich_text_model.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

// At 2048 pixels DejaVu Sans measures in its own design units: "x" 1212,
// " " 651, "ñ" 1298, "\U0001F600" 2135, "…" 2048.
TEST(TextMetricsTest, OneLineEndsInAnEllipsisOnWholeCharacters) {
  kemu::test::TestWorld w;
  TextMeasureStyle style;
  style.fontSize = 2048;
  struct Caso {
    const char* texto;
    float ancho;
    const char* visto;
  } casos[] = {
      {"xxxxx", 6060, "xxxxx"},                          // exactly as wide as the rect
      {"xxxxxx", 6060, "xxx\xE2\x80\xA6"},               // three x and the ellipsis fit in 6060
      {"\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1 \xC3\xB1", 4644, "\xC3\xB1\xC3\xB1\xE2\x80\xA6"},  // 2-byte glyphs kept whole
      {"xx \xF0\x9F\x98\x80\xF0\x9F\x98\x80xyz", 7300, "xx \xF0\x9F\x98\x80\xE2\x80\xA6"},  // a 4-byte glyph kept whole
      {"xx  xxxxx", 6000, "xx\xE2\x80\xA6"},             // no spaces before the ellipsis
      {"<color=red>xxxxxx</color>", 6060, "xxx\xE2\x80\xA6"},  // tags are not measured, and a cut drops them
      {"xxx", 2048, "\xE2\x80\xA6"},                      // room for the ellipsis alone
      {"xxx", 2047, ""},                                  // not even that
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    const std::string visto = FitOneLine(c.texto, style, c.ancho);
    EXPECT_EQ(visto, c.visto);
    EXPECT_EQ(DecodeUtf8(visto).find(U'\uFFFD'), std::u32string::npos) << "never cut inside a character";
    EXPECT_LE(MeasureText(visto, style).width, c.ancho);
  }
}

TEST(TextMetricsTest, ATextShowsCutToItsRectOnlyWithTheEllipsis) {
  kemu::test::TestWorld w;
  GameObject* canvas = w.engine().CreateObject("canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>();
  GameObject* o = w.engine().CreateObject("t", &canvas->transform());
  o->AddComponent<RectTransform>()->sizeDelta = {50, 20};
  auto* t = o->AddComponent<Text>();
  t->fontSize = 20;  // "x" 11.84 units: four fit in 50, two beside the 20-unit ellipsis
  t->text = "xxxxxxxx";
  EXPECT_EQ(t->shownText(), "xxxxxxxx");
  EXPECT_FLOAT_EQ(MeasuredTextHeight(*t, 50), 2 * LineHeight(20)) << "wraps inside the word onto two lines";
  EXPECT_FLOAT_EQ(MeasuredTextWidth(*t), 8 * 1212 * 20 / 2048.0f);
  t->fontStyle = FontStyle::Bold;
  EXPECT_FLOAT_EQ(MeasuredTextWidth(*t), 8 * 1321 * 20 / 2048.0f) << "a bold label measures with the bold face";
  t->fontStyle = FontStyle::Normal;
  t->ellipsis = true;
  EXPECT_EQ(t->shownText(), "xx\xE2\x80\xA6");
  EXPECT_FLOAT_EQ(MeasuredTextHeight(*t, 50), LineHeight(20)) << "one line";
}

}  // namespace
}  // namespace engine
