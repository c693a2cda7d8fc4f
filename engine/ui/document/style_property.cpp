/*
 * Turns one `name: value` pair into parsed declarations and later writes such declarations into a
 * computed style. ParseStyleDeclaration looks the name up in a static table whose entry gives the
 * kind of value, the target property and the limits, then hands the text to the reader for that
 * kind. The edge shorthands go through ParseEdges, which yields four declarations; other kinds go
 * through ParseSingle and yield one. The readers return false and fill `error`, and the property
 * name is put in front of that text at the end. ApplyStyleDeclaration is the other half: it trusts
 * the parsed member that belongs to the property and checks nothing again.
 */
#include "engine/ui/document/style_property.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine {
namespace {

using Keywords = std::vector<std::pair<std::string_view, int>>;

// Returns a view into the same characters, so the result is valid only as long as the text behind
// `s`. Text made up of blanks alone comes back empty.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Space-separated words of a value (no value of this subset nests spaces
// inside parentheses except colours, which are read whole beforehand).
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    std::size_t start = i;
    int depth = 0;
    // Blanks inside parentheses do not end a word, so `rgb(1, 2, 3) white` gives two words, not
    // four. The border-color shorthand depends on this.
    while (i < s.size() && (depth > 0 || (s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && s[i] != '\r'))) {
      if (s[i] == '(') ++depth;
      if (s[i] == ')') --depth;
      ++i;
    }
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// Succeeds only when the whole text is one finite number. from_chars stops at the first character
// it cannot use, so comparing `end` with the end of the text refuses `12abc`. The plus sign is
// removed first because from_chars does not accept one, and isfinite refuses `inf` and `nan`,
// which it does accept.
bool ReadFloat(std::string_view s, float& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Reads `12px`, `12` (also pixels) or `50%`, as far as the three flags allow. `out` is written
// only on success; on failure `error` says which forms this property takes.
bool ReadLength(std::string_view word, bool allowAuto, bool allowPercent, bool allowNegative, Length& out,
                std::string& error) {
  // `auto` and `none` both become a default Length, which is how `max-width: none` means the same
  // as `max-width: auto`. With allowAuto off, the words fall through to the number reader and are
  // refused there.
  if (allowAuto && (word == "auto" || word == "none")) {
    out = {};
    return true;
  }
  LengthUnit unit = LengthUnit::Pixels;
  std::string_view number = word;
  if (number.ends_with("px")) number.remove_suffix(2);
  else if (number.ends_with("%")) {
    number.remove_suffix(1);
    unit = LengthUnit::Percent;
  }
  float v = 0;
  // A bare `px` or `%` leaves an empty number here, which ReadFloat refuses. A percentage where
  // none is allowed gets the same message as text that is no number.
  if (!ReadFloat(number, v) || (unit == LengthUnit::Percent && !allowPercent)) {
    error = "expected a length in px" + std::string(allowPercent ? " or %" : "") + (allowAuto ? " or auto" : "") +
            ", not " + Quoted(word);
    return false;
  }
  if (v < 0 && !allowNegative) {
    error = "a negative length " + Quoted(word);
    return false;
  }
  out = {v, unit};
  return true;
}

// Returns the digit's value from 0 to 15, or -1 for a character that is not a hex digit, which
// ReadHexColor tests for.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes the digits after `#`: 3 or 4 in the short form, 6 or 8 in the long one. A short digit is
// used as both halves of its byte, so `fc0` reads as 15*16+15 = 255, 12*16+12 = 204 and 0. Without
// alpha digits the fourth channel keeps its initial 255, which is opaque.
bool ReadHexColor(std::string_view hex, Color& out) {
  if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return false;
  const bool shortForm = hex.size() <= 4;
  std::array<int, 4> c{0, 0, 0, 255};
  const std::size_t channels = shortForm ? hex.size() : hex.size() / 2;
  for (std::size_t i = 0; i < channels; ++i) {
    const int hi = HexDigit(hex[shortForm ? i : 2 * i]);
    const int lo = HexDigit(hex[shortForm ? i : 2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    c[i] = hi * 16 + lo;
  }
  out = Color::FromBytes(c[0], c[1], c[2], c[3]);
  return true;
}

// rgb(r, g, b) and rgba(r, g, b, a): channels 0..255, alpha 0..1.
bool ReadFunctionColor(std::string_view s, Color& out) {
  const bool alpha = s.starts_with("rgba(");
  if (!alpha && !s.starts_with("rgb(")) return false;
  if (!s.ends_with(")")) return false;
  s = s.substr(alpha ? 5 : 4);
  s.remove_suffix(1);
  std::array<float, 4> v{0, 0, 0, 1};
  const std::size_t wanted = alpha ? 4 : 3;
  // Consumes one channel per turn from the front of `s`. For `rgba(255, 51, 0, 0.5)` the turns
  // read 255, 51, 0 and 0.5, and the result is 1, 0.2, 0 and 0.5.
  for (std::size_t i = 0; i < wanted; ++i) {
    const std::size_t comma = s.find(',');
    const bool last = i + 1 == wanted;
    // The last channel must have no comma after it and the others must have one, so both too few
    // and too many channels are refused.
    if (last != (comma == std::string_view::npos)) return false;
    // On the last turn `comma` is npos, and substr(0, npos) takes all that is left.
    if (!ReadFloat(Trim(s.substr(0, comma)), v[i])) return false;
    const float max = i == 3 ? 1.0f : 255.0f;
    if (v[i] < 0 || v[i] > max) return false;
    s = last ? std::string_view{} : s.substr(comma + 1);
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3]};
  return true;
}

// Tries the hex form, the three named colours, then the functional forms. Matching is
// case-sensitive. The comma expressions assign the colour and yield true, so `ok` ends up false
// only when a reader refused the text.
bool ReadColor(std::string_view s, Color& out, std::string& error) {
  s = Trim(s);
  bool ok = false;
  if (s.starts_with("#")) ok = ReadHexColor(s.substr(1), out);
  else if (s == "transparent") ok = (out = Color(0, 0, 0, 0), true);
  else if (s == "black") ok = (out = Color(0, 0, 0, 1), true);
  else if (s == "white") ok = (out = Color(1, 1, 1, 1), true);
  else ok = ReadFunctionColor(s, out);
  if (!ok)
    error = "expected a colour (#rgb, #rrggbb, #rrggbbaa, rgb(), rgba(), transparent, black, white), not " + Quoted(s);
  return ok;
}

// Compares the whole text, case-sensitively, and gives the number paired with the word. On failure
// the message is built from the same list, so a new keyword shows up in it without further work.
bool ReadKeyword(std::string_view s, const Keywords& keywords, int& out, std::string& error) {
  for (const auto& [word, value] : keywords)
    if (s == word) {
      out = value;
      return true;
    }
  error = "expected one of";
  for (const auto& [word, value] : keywords) error += " " + std::string(word);
  error += ", not " + Quoted(s);
  return false;
}

// url("path"), url('path') or url(path); `none` for no image.
bool ReadImage(std::string_view s, std::string& path, std::string& error) {
  if (s == "none") {
    path.clear();
    return true;
  }
  if (s.starts_with("url(") && s.ends_with(")")) {
    // The 5 is the length of `url(` plus the closing parenthesis. The shortest text that passes
    // both tests is `url()`, so the subtraction cannot wrap; its empty path is refused below.
    std::string_view inner = Trim(s.substr(4, s.size() - 5));
    if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') && inner.back() == inner.front())
      inner = inner.substr(1, inner.size() - 2);
    // A quote or parenthesis still left means unbalanced quotes or more than one url(), as in
    // `url("a) url(b")`, so the value is refused instead of being taken as an odd path.
    if (!inner.empty() && inner.find_first_of("\"'()") == std::string_view::npos) {
      path = std::string(inner);
      return true;
    }
  }
  error = "expected url(\"resource/path\") or none, not " + Quoted(s);
  return false;
}

// Which forms of length a property takes, beyond non-negative pixels. ReadLength enforces it.
struct LengthRule {
  bool allowAuto, allowPercent, allowNegative;
};

// One row of the property table. `kind` selects the reader; `keywords` is used by Keyword rows and
// `length` by Length and Edges rows, and other rows leave them at their defaults.
struct PropertyInfo {
  std::string_view name;
  enum class Kind { Keyword, Length, Number, Color, Image, Edges, EdgeColors } kind;
  StyleProperty property;  // the first of four for the edge shorthands
  Keywords keywords = {};
  LengthRule length = {false, false, false};
};

constexpr LengthRule kSize{true, true, false};
constexpr LengthRule kOffset{true, true, true};
// Padding, margin and font size must refuse `auto` and percentages because ApplyStyleDeclaration
// copies just the `value` of their lengths. The unit is dropped there, so an accepted `50%` would
// act as 50 pixels.
constexpr LengthRule kPadding{false, false, false};
constexpr LengthRule kMargin{false, false, true};
constexpr LengthRule kFont{false, false, false};

using K = PropertyInfo::Kind;
using P = StyleProperty;

// The table is built on the first call and lives until the program ends, so pointers to its rows
// stay valid. The numbers beside the keywords are a contract with ApplyStyleDeclaration:
// justify-content and align-items are cast straight to Justify and Align, while the two-way
// keywords are compared with 1. `font-weight` and `-kemu-font-style` write the same property, so
// whichever is applied later decides.
const std::vector<PropertyInfo>& Properties() {
  static const std::vector<PropertyInfo> properties = {
      {"display", K::Keyword, P::Display, {{"flex", 0}, {"none", 1}}},
      {"visibility", K::Keyword, P::Visibility, {{"visible", 0}, {"hidden", 1}}},
      {"width", K::Length, P::Width, {}, kSize},
      {"height", K::Length, P::Height, {}, kSize},
      {"min-width", K::Length, P::MinWidth, {}, kSize},
      {"min-height", K::Length, P::MinHeight, {}, kSize},
      {"max-width", K::Length, P::MaxWidth, {}, kSize},
      {"max-height", K::Length, P::MaxHeight, {}, kSize},
      {"padding", K::Edges, P::PaddingLeft, {}, kPadding},
      {"padding-left", K::Length, P::PaddingLeft, {}, kPadding},
      {"padding-top", K::Length, P::PaddingTop, {}, kPadding},
      {"padding-right", K::Length, P::PaddingRight, {}, kPadding},
      {"padding-bottom", K::Length, P::PaddingBottom, {}, kPadding},
      {"margin", K::Edges, P::MarginLeft, {}, kMargin},
      {"margin-left", K::Length, P::MarginLeft, {}, kMargin},
      {"margin-top", K::Length, P::MarginTop, {}, kMargin},
      {"margin-right", K::Length, P::MarginRight, {}, kMargin},
      {"margin-bottom", K::Length, P::MarginBottom, {}, kMargin},
      {"flex-direction", K::Keyword, P::FlexDirection, {{"column", 0}, {"row", 1}}},
      {"flex-grow", K::Number, P::FlexGrow},
      {"flex-shrink", K::Number, P::FlexShrink},
      {"justify-content", K::Keyword, P::JustifyContent,
       {{"flex-start", 0}, {"center", 1}, {"flex-end", 2}, {"space-between", 3}, {"space-around", 4}}},
      {"align-items", K::Keyword, P::AlignItems, {{"flex-start", 0}, {"center", 1}, {"flex-end", 2}, {"stretch", 3}}},
      {"position", K::Keyword, P::Position, {{"relative", 0}, {"absolute", 1}}},
      {"left", K::Length, P::Left, {}, kOffset},
      {"top", K::Length, P::Top, {}, kOffset},
      {"right", K::Length, P::Right, {}, kOffset},
      {"bottom", K::Length, P::Bottom, {}, kOffset},
      {"color", K::Color, P::Color},
      {"background-color", K::Color, P::BackgroundColor},
      {"border-color", K::EdgeColors, P::BorderLeftColor},
      {"border-left-color", K::Color, P::BorderLeftColor},
      {"border-top-color", K::Color, P::BorderTopColor},
      {"border-right-color", K::Color, P::BorderRightColor},
      {"border-bottom-color", K::Color, P::BorderBottomColor},
      {"background-image", K::Image, P::BackgroundImage},
      {"font-size", K::Length, P::FontSize, {}, kFont},
      {"font-weight", K::Keyword, P::FontBold, {{"normal", 0}, {"bold", 1}}},
      {"-kemu-font-style", K::Keyword, P::FontBold, {{"normal", 0}, {"bold", 1}}},
  };
  return properties;
}

// Linear search by exact, case-sensitive name; null when the table has no such property.
const PropertyInfo* FindProperty(std::string_view name) {
  for (const PropertyInfo& p : Properties())
    if (p.name == name) return &p;
  return nullptr;
}

// Relies on the four edges of a group standing next to each other in StyleProperty, in the order
// left, top, right, bottom. From PaddingLeft, side 2 gives PaddingRight. Reordering that
// enumeration would send shorthand values to the wrong edges.
StyleProperty Offset(StyleProperty first, int side) {
  return static_cast<StyleProperty>(static_cast<int>(first) + side);
}

// CSS's 1 to 4 values, in the order top, right, bottom, left; returned as
// left, top, right, bottom (the order of the properties).
bool ExpandSides(const std::vector<std::string_view>& words, std::array<std::string_view, 4>& sides,
                 std::string& error) {
  if (words.empty() || words.size() > 4) {
    error = "expected 1 to 4 values";
    return false;
  }
  // A missing value is taken from the opposite side, or from the top when there is just one. `1px
  // 2px 3px` has no left, so left copies right, and the sides come out as 2px, 1px, 2px, 3px.
  const std::string_view top = words[0];
  const std::string_view right = words.size() > 1 ? words[1] : top;
  const std::string_view bottom = words.size() > 2 ? words[2] : top;
  const std::string_view left = words.size() > 3 ? words[3] : right;
  sides = {left, top, right, bottom};
  return true;
}

// Splits the value into words, spreads them over four sides and reads each with the reader for the
// kind: lengths for Edges, colours for EdgeColors. Side i of the array belongs to the property i
// places after `info.property`, so ExpandSides and Offset must keep the same order.
bool ParseEdges(const PropertyInfo& info, std::string_view value, std::vector<StyleDeclaration>& out,
                std::string& error) {
  std::array<std::string_view, 4> sides;
  if (!ExpandSides(Words(value), sides, error)) return false;
  for (int side = 0; side < 4; ++side) {
    StyleDeclaration d;
    d.property = Offset(info.property, side);
    const bool ok = info.kind == K::Edges ? ReadLength(sides[side], info.length.allowAuto, info.length.allowPercent,
                                                       info.length.allowNegative, d.length, error)
                                          : ReadColor(sides[side], d.color, error);
    if (!ok) return false;
    out.push_back(std::move(d));
  }
  return true;
}

// Fills the one member of `d` that the kind uses; the others keep their defaults. The edge kinds
// are handled by ParseEdges before this is called, and their cases are listed so that the switch
// covers the whole enumeration.
bool ParseSingle(const PropertyInfo& info, std::string_view value, StyleDeclaration& d, std::string& error) {
  d.property = info.property;
  switch (info.kind) {
    case K::Keyword: return ReadKeyword(value, info.keywords, d.keyword, error);
    case K::Length:
      return ReadLength(value, info.length.allowAuto, info.length.allowPercent, info.length.allowNegative, d.length,
                        error);
    case K::Number:
      if (ReadFloat(value, d.number) && d.number >= 0) return true;
      error = "expected a number of 0 or more, not " + Quoted(value);
      return false;
    case K::Color: return ReadColor(value, d.color, error);
    case K::Image: return ReadImage(value, d.imagePath, error);
    case K::Edges:
    case K::EdgeColors: break;
  }
  return false;
}

}  // namespace

bool ParseStyleDeclaration(std::string_view name, std::string_view value, std::vector<StyleDeclaration>& out,
                           std::string& error) {
  const PropertyInfo* info = FindProperty(name);
  if (info == nullptr) {
    error = "unknown property " + Quoted(name);
    return false;
  }
  // Trimmed here once, since the keyword, number, length and image readers compare or parse the
  // text exactly as given.
  value = Trim(value);
  if (value.empty()) {
    error = "property " + Quoted(name) + " has no value";
    return false;
  }
  bool ok = false;
  if (info->kind == K::Edges || info->kind == K::EdgeColors) {
    ok = ParseEdges(*info, value, out, error);
  } else {
    StyleDeclaration d;
    ok = ParseSingle(*info, value, d, error);
    if (ok) out.push_back(std::move(d));
  }
  // The readers do not know which property they serve, so the name is added here, giving for
  // example `flex-grow: expected a number of 0 or more, not "x"`. The file and line are added by
  // the sheet reader.
  if (!ok) error = std::string(name) + ": " + error;
  return ok;
}

// Overwrites one field of the style, so when several declarations set the same property the last
// one applied wins. The caller's order is therefore the cascade.
void ApplyStyleDeclaration(const StyleDeclaration& d, ComputedStyle& s) {
  switch (d.property) {
    case P::Display: s.display = d.keyword == 1 ? DisplayStyle::None : DisplayStyle::Flex; break;
    case P::Visibility: s.visibility = d.keyword == 1 ? Visibility::Hidden : Visibility::Visible; break;
    case P::Width: s.width = d.length; break;
    case P::Height: s.height = d.length; break;
    case P::MinWidth: s.minWidth = d.length; break;
    case P::MinHeight: s.minHeight = d.length; break;
    case P::MaxWidth: s.maxWidth = d.length; break;
    case P::MaxHeight: s.maxHeight = d.length; break;
    // Keeps just the number, here and for the other paddings, the margins and the font size. This
    // is right because their rules let nothing but pixels through.
    case P::PaddingLeft: s.padding.left = d.length.value; break;
    case P::PaddingTop: s.padding.top = d.length.value; break;
    case P::PaddingRight: s.padding.right = d.length.value; break;
    case P::PaddingBottom: s.padding.bottom = d.length.value; break;
    case P::MarginLeft: s.margin.left = d.length.value; break;
    case P::MarginTop: s.margin.top = d.length.value; break;
    case P::MarginRight: s.margin.right = d.length.value; break;
    case P::MarginBottom: s.margin.bottom = d.length.value; break;
    case P::FlexDirection: s.flexDirection = d.keyword == 1 ? FlexDirection::Row : FlexDirection::Column; break;
    case P::FlexGrow: s.flexGrow = d.number; break;
    case P::FlexShrink: s.flexShrink = d.number; break;
    // A plain cast: the keyword numbers in the property table must equal the values of Justify,
    // and of Align in the next case.
    case P::JustifyContent: s.justifyContent = static_cast<Justify>(d.keyword); break;
    case P::AlignItems: s.alignItems = static_cast<Align>(d.keyword); break;
    case P::Position: s.position = d.keyword == 1 ? PositionType::Absolute : PositionType::Relative; break;
    case P::Left: s.left = d.length; break;
    case P::Top: s.top = d.length; break;
    case P::Right: s.right = d.length; break;
    case P::Bottom: s.bottom = d.length; break;
    case P::Color: s.color = d.color; break;
    case P::BackgroundColor: s.backgroundColor = d.color; break;
    case P::BorderLeftColor: s.borderLeftColor = d.color; break;
    case P::BorderTopColor: s.borderTopColor = d.color; break;
    case P::BorderRightColor: s.borderRightColor = d.color; break;
    case P::BorderBottomColor: s.borderBottomColor = d.color; break;
    // Takes the loaded sprite, not the path. After `none` it is null, which clears an image set by
    // a weaker rule.
    case P::BackgroundImage: s.backgroundImage = d.image; break;
    case P::FontSize: s.fontSize = d.length.value; break;
    case P::FontBold: s.fontBold = d.keyword == 1; break;
  }
}

}  // namespace engine
