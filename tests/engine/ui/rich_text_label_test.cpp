/*
 * Checks rich text from markup to glyphs, and then the label that reveals them. Parse turns a
 * string into plain text and one styled glyph per character, and the tests index those glyphs by
 * their position in the stripped text. The label is used without a scene: glyph alpha is changed
 * while the layout version tells whether the text was laid out again.
 */
#include "engine/ui/canvas/rich_text_label.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas/rich_text_model.h"

namespace engine {
namespace {

TEST(RichTextModelTest, TagsAreStrippedAndStylesResolved) {
  auto m = RichTextModel::Parse("Hola <b>Ku<i>ra</i></b> <color=#FF8000>sol</color> <size=120%>x</size>");
  EXPECT_EQ(m.plainText(), "Hola Kura sol x");
  EXPECT_EQ(m.characterCount(), 15);
  const auto& g = m.glyphs();
  // Tags take no index: in the stripped text K is 5, r is 7, s is 10 and x is 14.
  EXPECT_TRUE(g[5].bold);
  EXPECT_FALSE(g[5].italic);
  EXPECT_TRUE(g[7].bold && g[7].italic);
  EXPECT_FALSE(g[9].bold);  // the space after </b>
  EXPECT_FALSE(g[9].visible);
  EXPECT_TRUE(g[10].hasColor);
  EXPECT_NEAR(g[10].color.g, 128 / 255.0f, 1e-4f);
  EXPECT_FALSE(g[13].hasColor);
  EXPECT_NEAR(g[14].sizeScale, 1.2f, 1e-5f);
}

TEST(RichTextModelTest, UnknownOrBrokenTagsStayAsText) {
  struct Case {
    const char* text;
    const char* plain;
  };
  const Case cases[] = {
      {"a<u>b</u>", "a<u>b</u>"},
      {"<color=nope>x</color>", "<color=nope>x"},  // the closing tag still closes nothing
      {"2 < 3", "2 < 3"},
      {"<size=-4>x", "<size=-4>x"},
      {"</b>x", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RichTextModel::Parse(c.text).plainText(), c.plain);
  }
  // With tags turned off the markup counts as text: 3 + 1 + 4 characters.
  EXPECT_EQ(RichTextModel::Parse("<b>x</b>", false).characterCount(), 8);
}

TEST(RichTextModelTest, Utf8CharactersAndUtf16Length) {
  auto m = RichTextModel::Parse("¡Olé! 👋");
  EXPECT_EQ(m.characterCount(), 7);
  EXPECT_EQ(Utf16Length("¡Olé! 👋"), 8u);  // the emoji is a surrogate pair
  EXPECT_EQ(Utf16Length(""), 0u);
  EXPECT_EQ(DecodeUtf8("a\xC3").size(), 2u);  // a cut sequence becomes one replacement
}

TEST(RichTextLabelTest, AlphaChangesDoNotRelayout) {
  RichTextLabel label;
  label.SetText("<b>Hi</b> you");
  label.ForceMeshUpdate();
  const auto layout = label.layoutVersion();
  label.SetAllGlyphAlpha(0);
  EXPECT_EQ(label.revealedVisibleCount(), 0);
  label.SetGlyphAlpha(1, 255);
  label.SetGlyphAlpha(99, 255);  // out of range: ignored
  label.UpdateVertexColors();
  // The i of "Hi" is the one glyph shown again.
  EXPECT_EQ(label.revealedVisibleCount(), 1);
  EXPECT_EQ(label.layoutVersion(), layout);
  label.ForceMeshUpdate();
  // A forced update shows the glyphs again; the space of "Hi you" is not counted, which leaves 5
  // of 6.
  EXPECT_EQ(label.revealedVisibleCount(), 5);
}

}  // namespace
}  // namespace engine
