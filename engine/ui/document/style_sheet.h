#pragma once
// A document style sheet: a small subset of CSS, read from a ".css" file of
// the resources folder (docs/architecture.md, "Documents", lists it).
//
//   /* comments */
//   .panel, #dialogue-root > Label.big { width: 50%; color: #ffcc00; }
//
// Selectors: a kind (VisualElement, Label, Button, Toggle, DropdownField,
// RadioButton, ScrollView), a name (#a) and classes (.a), alone or together in one
// compound (Button.a.b), `*`, joined by descendant (space) or child (>)
// combinators; lists with commas. Where rules disagree the more specific
// selector wins (names, then classes, then kinds), then the later rule (a
// later sheet after an earlier one).
//
// Everything unknown (a property, a value, a selector form) is an error
// naming the file and the line, so a typo never passes as a style that
// silently does nothing.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/asset_reader.h"
#include "engine/ui/document/style_values.h"

namespace engine {

// One compound of a selector: every part present must match.
struct SimpleSelector {
  bool anyKind = true;
  ElementKind kind = ElementKind::Element;
  std::string name;                  // empty: any
  std::vector<std::string> classes;  // all of them
};

enum class Combinator { Descendant, Child };

struct Selector {
  // Left to right; combinators[i] joins parts[i] to parts[i + 1].
  std::vector<SimpleSelector> parts;
  std::vector<Combinator> combinators;
  int specificity = 0;  // names * 10000 + classes * 100 + kinds
};

enum class StyleProperty {
  Display, Visibility, Width, Height, MinWidth, MinHeight, MaxWidth, MaxHeight,
  PaddingLeft, PaddingTop, PaddingRight, PaddingBottom,
  MarginLeft, MarginTop, MarginRight, MarginBottom,
  FlexDirection, FlexGrow, FlexShrink, JustifyContent, AlignItems,
  Position, Left, Top, Right, Bottom,
  Color, BackgroundColor, BorderLeftColor, BorderTopColor, BorderRightColor, BorderBottomColor,
  BackgroundImage, FontSize, FontBold,
};

// One property's value, already parsed; which member counts depends on the
// property (a length, a number, an enumeration's value, a colour, an image).
struct StyleDeclaration {
  StyleProperty property = StyleProperty::Display;
  Length length;
  float number = 0;
  int keyword = 0;
  engine::Color color;
  std::string imagePath;  // resource path of url("..."); empty for none
  std::shared_ptr<const Sprite> image;  // loaded when the sheet is loaded from a folder
};

struct StyleRule {
  std::vector<Selector> selectors;
  std::vector<StyleDeclaration> declarations;
  int line = 0;  // where the rule starts
};

struct StyleSheet {
  std::string path;  // the file it was read from
  std::vector<StyleRule> rules;
};

struct StyleSheetParse {
  std::shared_ptr<StyleSheet> sheet;  // null when the text is refused
  std::string error;                  // "<file>:<line>: <what>"
};

// Reads a sheet's text; `fileName` names it in errors. Images are left as
// paths (LoadStyleSheetImages resolves them).
StyleSheetParse ParseStyleSheet(std::string_view text, std::string_view fileName);

// Loads every background image the sheet names from `folder`; the first that
// does not load is the error ("<file>:<line>: ...").
std::string LoadStyleSheetImages(ResourceFolder& folder, StyleSheet& sheet, std::string_view fileName);

// The name a kind has in selectors ("Button"); the layout's own names are
// lower case ("button").
std::string_view ElementKindSelectorName(ElementKind kind);

// Sheets load with ".css" from the resources folder ("KeMuUI/Dialogo/dialogo_estilo").
template <>
struct AssetLoader<StyleSheet> {
  static constexpr std::string_view kExtensions[] = {".css"};
  static AssetResult<StyleSheet> Load(ResourceFolder& folder, std::string_view path);
  static AnyAsset ParseAny(ResourceFolder& folder, const TextAsset& file);
};

}  // namespace engine
