// Layout asks for the size of its labels every time it runs: once a text has
// been measured, asking again for it allocates nothing.

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/engine.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/layout_element.h"
#include "engine/ui/canvas/rect_transform.h"
#include "engine/ui/text/text_measure.h"
#include "tests/frame/counting_allocator.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

// The first measurement is made before counting starts, so whatever it builds or stores is not
// held against the sixty repeats. Those must allocate nothing and still give the same result.
TEST(SteadyTextMeasureTest, ASteadyTextIsMeasuredWithoutAllocating) {
  TestWorld w;
  engine::GameObject* o = w.engine().CreateObject("etiqueta");
  auto* rt = o->AddComponent<engine::RectTransform>();
  auto* label = o->AddComponent<engine::Text>();
  label->fontSize = 24;
  // Bold and size tags, wrapping and a two-byte UTF-8 letter take the measurement beyond plain
  // ASCII text.
  label->text = "Una frase <b>larga</b> con <size=150%>tamanos</size> que se parte en varias lineas, \xC3\xB1u";
  engine::TextMeasureStyle style;
  style.fontSize = 18;
  style.wrapWidth = 120;
  const std::string text = "Otra <color=red>frase</color> distinta\nen dos lineas";
  // Adds label height, label width, free text height and line height into one number, so a single
  // comparison at the end covers all four paths.
  auto Measure = [&] {
    return engine::LayoutPreferredHeight(*rt, 200) + engine::LayoutPreferredWidth(*rt) +
           engine::MeasureTextSize(text, style).height + engine::LineHeight(18);
  };
  const float first = Measure();
  ASSERT_GT(first, 0);

  AllocationCount count;
  float again = 0;
  for (int frame = 0; frame < 60; ++frame) again = Measure();
  count.Stop();

  EXPECT_EQ(count.allocations(), 0u) << count.Where();
  EXPECT_FLOAT_EQ(again, first);
}

}  // namespace
}  // namespace kemu::test
