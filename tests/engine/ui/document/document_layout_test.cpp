// The fixture document laid out: flex sizes from measured text, display
// versus visibility, world rectangles, the panel's scale on two screens, and
// layout files that are refused.

#include "engine/ui/document/document_layout.h"

#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "engine/ui/text/text_measure.h"
#include "tests/engine/ui/document/document_world.h"

namespace engine {
namespace {

using test::DocumentWorld;

float TextW(std::string_view text, float size, FontFaceKind face = FontFaceKind::Regular) {
  return MeasureText(text, {size, face, 0, true}).width;
}
float TextH(std::string_view text, float size, float wrap, FontFaceKind face = FontFaceKind::Regular) {
  return MeasureText(text, {size, face, wrap, true}).height;
}

void ExpectRect(const VisualElement& e, Rect want) {
  SCOPED_TRACE(e.name());
  const Rect r = e.worldBound();
  EXPECT_NEAR(r.x, want.x, 1e-3);
  EXPECT_NEAR(r.y, want.y, 1e-3);
  EXPECT_NEAR(r.width, want.width, 1e-3);
  EXPECT_NEAR(r.height, want.height, 1e-3);
}

TEST(DocumentLayoutTest, FixtureBoxesFollowTheSheetAndTheMeasuredText) {
  DocumentWorld w;
  UIDocument* d = w.AddDocument();
  ASSERT_NE(d->rootVisualElement(), nullptr);
  auto q = [&](std::string_view name) -> VisualElement& { return DocumentWorld::Q(d, name); };

  // 1080 x 1920 at scale 1; the root fills it, less 10 of padding all round.
  ExpectRect(q("root"), {0, 0, 1080, 1920});
  ExpectRect(q("header"), {10, 10, 1060, 100});
  // A row of two, spread apart and centred across: each as wide as its text
  // (the button with its padding), the button's margin before it.
  const float titleW = TextW("Hola mundo", 50), titleH = TextH("Hola mundo", 50, 0);
  ExpectRect(q("title"), {10, 10 + (100 - titleH) / 2, titleW, titleH});
  const float closeW = TextW("Cerrar", 30, FontFaceKind::Bold) + 20;
  const float closeH = TextH("Cerrar", 30, 0, FontFaceKind::Bold) + 10;
  ExpectRect(q("close"), {1070 - closeW, 10 + (100 - closeH) / 2, closeW, closeH});

  // The body takes what the header and footer leave; its label is as wide as
  // the body and as tall as its text wrapped at that width, less padding.
  ExpectRect(q("body"), {10, 110, 1060, 1700});
  const char* message = "Un texto largo que no cabe en una sola línea del panel y se parte en varias";
  const float messageH = TextH(message, 40, 1052) + 8;
  ExpectRect(q("message"), {10, 110, 1060, messageH});
  ExpectRect(q("footer"), {10, 1810, 1060, 100});

  // Display none takes no space; hidden keeps its space.
  const float below = 110 + messageH;
  ExpectRect(q("spacer"), {10, below, 1060, 50});
  ExpectRect(q("hidden-block"), {10, below + 50, 1060, 50});
  EXPECT_EQ(q("gone-block").resolvedStyle().height, 0);
  ExpectRect(q("after"), {10, below + 100, 1060, 50});
  EXPECT_FALSE(q("hidden-block").isShown());
  EXPECT_FALSE(q("gone-block").isShown());
  EXPECT_TRUE(q("after").isShown());

  // Placed absolutely at the top right, 10 % of the root wide; the later of
  // two equal rules gives its height.
  ExpectRect(q("badge"), {1080 - 20 - 108, 30, 108, 44});
  ASSERT_TRUE(q("badge").resolvedStyle().backgroundImage);
  EXPECT_EQ(q("badge").resolvedStyle().backgroundImage->texture->width(), 2);

  // Inline styles win over the sheet and lay out at the next frame.
  q("spacer").style().display = DisplayStyle::None;
  q("hidden-block").style().visibility = Visibility::Visible;
  w.world().Step();
  ExpectRect(q("hidden-block"), {10, below, 1060, 50});
  EXPECT_TRUE(q("hidden-block").isShown());
  ExpectRect(q("after"), {10, below + 50, 1060, 50});
}

TEST(DocumentLayoutTest, ALongLabelWrapsAtTheWidthItIsGiven) {
  DocumentWorld w;
  UIDocument* d = w.AddDocument();
  VisualElement& body = DocumentWorld::Q(d, "body");
  VisualElement& message = DocumentWorld::Q(d, "message");
  const float wide = message.resolvedStyle().height;
  body.style().width = 300;
  d->panel()->Layout();
  EXPECT_NEAR(message.resolvedStyle().width, 300, 1e-3);
  EXPECT_NEAR(message.resolvedStyle().height, TextH(message.text(), 40, 292) + 8, 1e-3);
  EXPECT_GE(message.resolvedStyle().height, wide);
}

TEST(DocumentLayoutTest, ScreenToPanelFollowsTheScreenWidth) {
  struct Case {
    int screenW, screenH;
    float scale;
    Vector2 screen, panel;
  };
  const Case cases[] = {
      {1080, 1920, 1.0f, {540, 960}, {540, 960}},
      {540, 960, 0.5f, {270, 480}, {540, 960}},
      {1440, 2960, 1440.0f / 1080, {720, 2960}, {540, 2220}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenW);
    DocumentWorld w(c.screenW, c.screenH);
    UIDocument* d = w.AddDocument();
    DocumentPanel& p = *d->panel();
    EXPECT_FLOAT_EQ(p.scale(), c.scale);
    EXPECT_NEAR(p.ScreenToPanel(c.screen).x, c.panel.x, 1e-3);
    EXPECT_NEAR(p.ScreenToPanel(c.screen).y, c.panel.y, 1e-3);
    // The engine's screen points count from the bottom.
    EXPECT_NEAR(p.ScreenPointToPanel({c.screen.x, static_cast<float>(c.screenH) - c.screen.y}).y, c.panel.y, 1e-3);
    const float treeH = static_cast<float>(c.screenH) / c.scale;
    EXPECT_NEAR(p.visualTree().resolvedStyle().height, treeH, 1e-2);
    EXPECT_NEAR(DocumentWorld::Q(d, "footer").worldBound().y, treeH - 110, 1e-2);
  }
}

TEST(DocumentLayoutTest, AScreenTurnLaysTheDocumentOutAgain) {
  DocumentWorld w;
  UIDocument* d = w.AddDocument();
  w.engine().device().SetScreenSize(2160, 1080);
  w.world().Step();
  EXPECT_NEAR(d->panel()->visualTree().resolvedStyle().height, 540, 1e-3);
  ExpectRect(DocumentWorld::Q(d, "footer"), {10, 430, 1060, 100});
}

TEST(DocumentLayoutTest, BrokenLayoutsAreRefusedNamingTheField) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {R"({"name": "a", "children": [{"kind": "buton"}]})",
       "l.json: field \"children[0].kind\": unknown kind \"buton\""},
      {R"({"name": "a", "colour": "red"})", "l.json: field \"colour\": unknown field"},
      {R"({"picking": "never"})", "l.json: field \"picking\": expected \"position\" or \"ignore\""},
      {R"({"classes": "a b"})", "l.json: field \"classes\""},
      {"{\n\"name\": \"a\",\n}", "l.json: not valid JSON"},
      {R"([1, 2])", "l.json: expected an element"},
      {R"({"kind": "scroll", "verticalScroller": "never"})",
       "l.json: field \"verticalScroller\": unknown scroller visibility \"never\" (auto, visible, hidden)"},
      {R"({"kind": "scroll", "scrollMode": "diagonal"})", "l.json: field \"scrollMode\": unknown mode"},
      {R"({"kind": "label", "horizontalScroller": "hidden"})",
       "l.json: field \"horizontalScroller\": only a scroll view"},
  };
  DocumentWorld w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const AssetResult<DocumentLayout> r = ParseAsset<DocumentLayout>(w.folder(), {"l", "l.json", c.json});
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
  }
  const AssetResult<DocumentLayout> syntax = ParseAsset<DocumentLayout>(w.folder(), {"l", "l.json", "{\n\"a\": 1,\n}"});
  EXPECT_NE(syntax.error.find("line 3"), std::string::npos) << syntax.error;

  std::string deep;
  for (int i = 0; i < kMaxLayoutDepth; ++i) deep += R"({"children": [)";
  deep += R"({"name": "x"})";
  for (int i = 0; i < kMaxLayoutDepth; ++i) deep += "]}";
  const AssetResult<DocumentLayout> tooDeep = ParseAsset<DocumentLayout>(w.folder(), {"l", "l.json", deep});
  EXPECT_NE(tooDeep.error.find("nested deeper than"), std::string::npos) << tooDeep.error;
}

}  // namespace
}  // namespace engine
