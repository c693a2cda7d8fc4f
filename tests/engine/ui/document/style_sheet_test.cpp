// The document style sheet: what it refuses (always with the line) and how
// its selectors and values reach the elements.

#include "engine/ui/document/style_sheet.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/document/document_panel.h"
#include "engine/ui/document/visual_element.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

// Parses the broken sheets one after another and checks that no sheet comes back and that the
// message begins with the file name, the line and the reason. The sheets are independent, so one
// failing case does not keep the rest from being checked.
TEST(StyleSheetTest, BrokenSheetsAreRefusedNamingFileAndLine) {
  struct Case {
    const char* text;
    const char* error;  // the whole beginning of the message
  };
  const Case cases[] = {
      {".a { width: 10px; }\n\n.b { colour: red; }", "s.css:3: unknown property \"colour\""},
      {".a {\n  width: ten;\n}", "s.css:2: width: expected a length in px or % or auto, not \"ten\""},
      {".a { width: -4px; }", "s.css:1: width: a negative length"},
      {".a { padding: 1px 2px 3px 4px 5px; }", "s.css:1: padding: expected 1 to 4 values"},
      {".a { color: #12345; }", "s.css:1: color: expected a colour"},
      {".a { color: rgb(300, 0, 0); }", "s.css:1: color: expected a colour"},
      {".a { display: block; }", "s.css:1: display: expected one of flex none, not \"block\""},
      {".a { flex-grow: -1; }", "s.css:1: flex-grow: expected a number of 0 or more"},
      {".a { background-image: pixel.png; }", "s.css:1: background-image: expected url("},
      {"\n\n.a { width: 1px;", "s.css:3: the rule is never closed"},
      {"/* a comment\n that never ends", "s.css:1: a comment is never closed"},
      {".a width: 1px; }", "s.css:1: expected \"{\" after the selector"},
      {"\nBotton { width: 1px; }", "s.css:2: unknown element kind \"Botton\""},
      {".a:hover { width: 1px; }", "s.css:1: unsupported selector at \":hover\""},
      {".a, { width: 1px; }", "s.css:1: an empty selector"},
      {"> .a { width: 1px; }", "s.css:1: \">\" needs a selector on each side"},
      {".a { width }", "s.css:1: expected \"property: value\""},
      {".a { width: ; }", "s.css:1: property \"width\" has no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const StyleSheetParse parsed = ParseStyleSheet(c.text, "s.css");
    EXPECT_EQ(parsed.sheet, nullptr);
    // rfind with position 0 can match just at the start, so the message must begin with the
    // expected text but may go on after it.
    EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
  }
}

// A panel holding `element`, styled by `css`, laid out on a 1080 x 1920 screen.
struct Styled {
  // Declared before the panel because the panel's initializer uses this world's engine. Members
  // are destroyed in reverse order, so the panel also goes before the engine does.
  kemu::test::TestWorld world;
  DocumentPanel panel{world.engine(), {}};

  // Fixes the screen size and hands the parsed sheet to the panel. Nothing is laid out here: a
  // test adds its elements first and then calls Layout() itself, since computed styles are read
  // after that.
  explicit Styled(const char* css) {
    world.engine().device().SetScreenSize(1080, 1920);
    const StyleSheetParse parsed = ParseStyleSheet(css, "t.css");
    EXPECT_TRUE(parsed.sheet) << parsed.error;
    panel.SetStyleSheets({parsed.sheet});
  }
  // Ownership of the new element moves into the parent, and the returned reference is how a test
  // keeps hold of it. The classes are set beforehand, so the element enters the tree ready for
  // matching.
  VisualElement& Add(VisualElement& parent, ElementKind kind, const char* name, std::initializer_list<const char*> classes) {
    auto e = std::make_unique<VisualElement>(kind, name);
    for (const char* c : classes) e->AddToClassList(c);
    return parent.Add(std::move(e));
  }
};

// The tree is outer holding inner and direct, with deep and the three buttons inside inner. Rules
// compete on width and height, while the other properties are set by one rule apiece and so show
// whether that selector matched.
TEST(StyleSheetTest, SpecificityThenOrderDecideWhichRuleWins) {
  Styled s(R"(
    .big { width: 10px; }
    .big { width: 20px; }               /* later, equal: wins over the first */
    Button { height: 5px; }
    .tall { height: 6px; }              /* a class beats a kind */
    #named { height: 7px; }             /* a name beats both, wherever it stands */
    .tall.big { min-width: 30px; }
    .outer Label { max-width: 40px; }   /* descendant */
    .outer > Label { min-height: 2px; } /* child only */
    *, Toggle { flex-grow: 2; }
  )");
  VisualElement& outer = s.Add(s.panel.visualTree(), ElementKind::Element, "outer", {"outer"});
  VisualElement& inner = s.Add(outer, ElementKind::Element, "inner", {});
  VisualElement& direct = s.Add(outer, ElementKind::Label, "direct", {});
  VisualElement& deep = s.Add(inner, ElementKind::Label, "deep", {});
  VisualElement& named = s.Add(inner, ElementKind::Button, "named", {"tall", "big"});
  VisualElement& plain = s.Add(inner, ElementKind::Button, "plain", {"tall"});
  VisualElement& kindOnly = s.Add(inner, ElementKind::Button, "kind-only", {});
  s.panel.Layout();

  EXPECT_EQ(named.computedStyle().width, Length::Px(20));
  // Three rules give this button a height: 5 by kind, 6 by the class tall and 7 by name. The name
  // wins although .tall.big stands after it in the sheet.
  EXPECT_EQ(named.computedStyle().height, Length::Px(7));
  EXPECT_EQ(plain.computedStyle().height, Length::Px(6));
  EXPECT_EQ(kindOnly.computedStyle().height, Length::Px(5));
  EXPECT_EQ(named.computedStyle().minWidth, Length::Px(30));
  EXPECT_TRUE(plain.computedStyle().minWidth.isAuto()) << "a compound needs every class";
  // deep sits two levels below outer and direct one level below, so together they show that a
  // descendant selector reaches past the first level.
  EXPECT_EQ(deep.computedStyle().maxWidth, Length::Px(40));
  EXPECT_EQ(direct.computedStyle().maxWidth, Length::Px(40));
  EXPECT_EQ(direct.computedStyle().minHeight, Length::Px(2));
  EXPECT_TRUE(deep.computedStyle().minHeight.isAuto()) << "\">\" reaches children only";
  // deep is a Label, so it gets this value through the * half of the selector list and not through
  // Toggle.
  EXPECT_EQ(deep.computedStyle().flexGrow, 2);

  // plain already had tall, so this class completes .tall.big. The second Layout() is what turns
  // its min width from auto into 30.
  plain.AddToClassList("big");
  s.panel.Layout();
  EXPECT_EQ(plain.computedStyle().minWidth, Length::Px(30)) << "a class added later restyles at the next layout";
}

// One rule sets many properties on v. The child carries no class, so the rule does not match it
// and whatever it shares with v was inherited.
TEST(StyleSheetTest, ValuesReadAsWritten) {
  Styled s(R"(
    .v {
      color: #f80;                       background-color: rgba(0, 0, 255, 0.25);
      border-color: #ff0000 #00ff00 #0000ff;
      padding: 1px 2px;                  margin: -3px;
      font-size: 20px;                   font-weight: bold;
      flex-direction: row;               justify-content: space-around;
      align-items: flex-end;             position: absolute;
      left: 10%;                         bottom: 0;
      max-height: none;                  flex-shrink: 0.5;
    }
  )");
  VisualElement& v = s.Add(s.panel.visualTree(), ElementKind::Label, "v", {"v"});
  VisualElement& child = s.Add(v, ElementKind::Label, "child", {});
  s.panel.Layout();
  const ComputedStyle& c = v.computedStyle();
  // A short hex colour doubles its digits: f80 reads as ff 88 00, which is 255, 136, 0.
  EXPECT_EQ(c.color, Color::FromBytes(255, 136, 0));
  // Colour channels are written from 0 to 255 and stored from 0 to 1, so 255 becomes 1; alpha is
  // already a fraction and stays 0.25.
  EXPECT_EQ(c.backgroundColor, Color(0, 0, 1, 0.25f));
  EXPECT_EQ(c.borderTopColor, Color(1, 0, 0, 1));
  EXPECT_EQ(c.borderRightColor, Color(0, 1, 0, 1));
  EXPECT_EQ(c.borderBottomColor, Color(0, 0, 1, 1));
  EXPECT_EQ(c.borderLeftColor, Color(0, 1, 0, 1)) << "three values: left repeats right";
  // Two values mean vertical, then horizontal: 1px goes to top and bottom, 2px to left and right.
  // The expected list therefore starts with a horizontal side.
  EXPECT_EQ(c.padding, (EdgeSizes{2, 1, 2, 1}));
  // A single value covers all four sides, and a margin may be negative where a width may not.
  EXPECT_EQ(c.margin, (EdgeSizes{-3, -3, -3, -3}));
  EXPECT_TRUE(c.fontBold);
  EXPECT_EQ(c.flexDirection, FlexDirection::Row);
  EXPECT_EQ(c.justifyContent, Justify::SpaceAround);
  EXPECT_EQ(c.alignItems, Align::FlexEnd);
  EXPECT_EQ(c.position, PositionType::Absolute);
  EXPECT_EQ(c.left, Length::Percent(10));
  // A bare 0 needs no unit and reads as pixels.
  EXPECT_EQ(c.bottom, Length::Px(0));
  // For a maximum, none is stored as auto, the same value an unset limit has.
  EXPECT_TRUE(c.maxHeight.isAuto());
  EXPECT_FLOAT_EQ(c.flexShrink, 0.5f);
  // Colour, size and weight pass down; box properties do not.
  EXPECT_EQ(child.computedStyle().color, c.color);
  EXPECT_EQ(child.computedStyle().fontSize, 20);
  EXPECT_TRUE(child.computedStyle().fontBold);
  EXPECT_EQ(child.computedStyle().padding, EdgeSizes{});
  EXPECT_EQ(child.resolvedStyle().color, c.color);
}

}  // namespace
}  // namespace engine
