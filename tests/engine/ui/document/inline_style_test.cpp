// Inline styles over the sheets: each property wins while set, hands the
// element back to the sheets once reset, and shows in the resolved style at
// the next layout; the text colour passes on to children like the sheets' does.

#include <gtest/gtest.h>

#include "engine/ui/document/document_panel.h"
#include "tests/engine/ui/document/document_world.h"

namespace engine {
namespace {

using test::DocumentWorld;

void ExpectColor(const Color& got, const Color& want) {
  EXPECT_NEAR(got.r, want.r, 1e-5);
  EXPECT_NEAR(got.g, want.g, 1e-5);
  EXPECT_NEAR(got.b, want.b, 1e-5);
  EXPECT_NEAR(got.a, want.a, 1e-5);
}

TEST(InlineStyleTest, EachPropertyWinsWhileSetAndTheSheetReturnsOnReset) {
  DocumentWorld w;
  UIDocument* d = w.AddDocument();
  VisualElement& body = DocumentWorld::Q(d, "body");  // .content: borders red, green, red, green
  VisualElement& close = DocumentWorld::Q(d, "close");  // Button: background #fc0
  VisualElement& message = DocumentWorld::Q(d, "message");  // Label: #102030
  const ResolvedStyle sheetBody = body.resolvedStyle();
  const ResolvedStyle sheetClose = close.resolvedStyle();
  const ResolvedStyle sheetMessage = message.resolvedStyle();
  ExpectColor(sheetBody.borderTopColor, {1, 0, 0, 1});
  ExpectColor(sheetBody.borderRightColor, {0, 1, 0, 1});
  ExpectColor(sheetClose.backgroundColor, {1, 0.8f, 0, 1});
  EXPECT_EQ(sheetClose.scale, Vector3(1, 1, 1));
  EXPECT_EQ(sheetClose.opacity, 1);

  const Color amber(242 / 255.f, 187 / 255.f, 22 / 255.f, 0.95f);
  const Color ink(58 / 255.f, 48 / 255.f, 40 / 255.f, 0.5f);
  close.style().backgroundColor = amber;
  close.style().scale = Vector3(1.16f, 1.16f, 1);
  close.style().opacity = 0.25f;
  close.style().transitionDuration = std::vector<float>{0};
  body.style().SetBorderColors(amber);
  body.style().color = ink;
  EXPECT_TRUE(close.styleDirty());
  w.world().Step();

  ExpectColor(close.resolvedStyle().backgroundColor, amber);
  EXPECT_EQ(close.resolvedStyle().scale, Vector3(1.16f, 1.16f, 1));
  EXPECT_FLOAT_EQ(close.resolvedStyle().opacity, 0.25f);
  for (const Color& c : {body.resolvedStyle().borderTopColor, body.resolvedStyle().borderRightColor,
                         body.resolvedStyle().borderBottomColor, body.resolvedStyle().borderLeftColor})
    ExpectColor(c, amber);
  ExpectColor(body.resolvedStyle().color, ink);
  // The label's own sheet rule still beats what it inherits.
  ExpectColor(message.resolvedStyle().color, sheetMessage.color);

  close.style().backgroundColor.reset();
  close.style().scale.reset();
  close.style().opacity.reset();
  close.style().transitionDuration.reset();
  body.style().borderTopColor.reset();
  body.style().borderRightColor.reset();
  body.style().borderBottomColor.reset();
  body.style().borderLeftColor.reset();
  body.style().color.reset();
  EXPECT_EQ(close.style(), InlineStyle{});
  EXPECT_EQ(body.style(), InlineStyle{});
  w.world().Step();

  ExpectColor(close.resolvedStyle().backgroundColor, sheetClose.backgroundColor);
  EXPECT_EQ(close.resolvedStyle().scale, Vector3(1, 1, 1));
  EXPECT_EQ(close.resolvedStyle().opacity, 1);
  ExpectColor(body.resolvedStyle().borderTopColor, sheetBody.borderTopColor);
  ExpectColor(body.resolvedStyle().borderRightColor, sheetBody.borderRightColor);
  ExpectColor(body.resolvedStyle().borderBottomColor, sheetBody.borderBottomColor);
  ExpectColor(body.resolvedStyle().borderLeftColor, sheetBody.borderLeftColor);
  ExpectColor(body.resolvedStyle().color, sheetBody.color);
}

TEST(InlineStyleTest, AnInlineTextColourPassesToChildrenWithoutARuleOfTheirOwn) {
  DocumentWorld w;
  UIDocument* d = w.AddDocument();
  VisualElement& footer = DocumentWorld::Q(d, "footer");
  VisualElement& icon = DocumentWorld::Q(d, "ok-icon");  // no colour rule of its own
  const Color ink(0.2f, 0.3f, 0.4f, 0.6f);
  footer.style().color = ink;
  d->panel()->Layout();
  ExpectColor(icon.resolvedStyle().color, ink);
  // An opacity out of range is held to 0..1.
  footer.style().opacity = 3;
  d->panel()->Layout();
  EXPECT_EQ(footer.resolvedStyle().opacity, 1);
}

}  // namespace
}  // namespace engine
