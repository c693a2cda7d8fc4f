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

// Font size 10: every glyph 5 canvas units wide.
TEST(TextMetricsTest, OneLineEndsInAnEllipsisOnWholeCharacters) {
  struct Caso {
    const char* texto;
    float ancho;
    const char* visto;
  } casos[] = {
      {"abcdef", 30, "abcdef"},                       // exactly as wide as the rect
      {"abcdefg", 30, "abcde\xE2\x80\xA6"},           // one glyph over
      {"ñandú ñ", 25, "ñand…"},                        // 2-byte glyphs count once
      {"ab \xF0\x9F\x98\x80\xF0\x9F\x98\x80xyz", 25, "ab \xF0\x9F\x98\x80\xE2\x80\xA6"},  // a 4-byte glyph kept whole
      {"abc  defgh", 30, "abc\xE2\x80\xA6"},          // no spaces before the ellipsis
      {"abc", 5, "\xE2\x80\xA6"},                     // room for the ellipsis alone
      {"abc", 4, ""},                                 // not even that
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    const std::string visto = FitOneLine(c.texto, 10, c.ancho);
    EXPECT_EQ(visto, c.visto);
    EXPECT_EQ(DecodeUtf8(visto).find(U'\uFFFD'), std::u32string::npos) << "never cut inside a character";
    EXPECT_LE(static_cast<float>(GlyphCount(visto)) * EstimatedGlyphAdvance(10), c.ancho);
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
  t->fontSize = 20;  // 10 units a glyph: 5 fit
  t->text = "abcdefgh";
  EXPECT_EQ(t->shownText(), "abcdefgh");
  EXPECT_FLOAT_EQ(EstimatedTextHeight(*t, 50), 2 * EstimatedLineHeight(20)) << "wraps onto two lines";
  t->ellipsis = true;
  EXPECT_EQ(t->shownText(), "abcd\xE2\x80\xA6");
  EXPECT_FLOAT_EQ(EstimatedTextHeight(*t, 50), EstimatedLineHeight(20)) << "one line";
}

}  // namespace
}  // namespace engine
