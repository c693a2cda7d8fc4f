/*
 * Reads style sheet text into rules and connects sheets to the asset system. SheetReader walks the
 * text once, keeping a position, a line number and the first error; it cuts out each selector list
 * and declaration as text, parses selectors itself and passes declarations to
 * ParseStyleDeclaration. One error refuses the whole sheet. Images are a second step, since
 * parsing yields just their paths: ParseAny parses the file, then LoadStyleSheetImages puts the
 * sprites into the declarations.
 */
#include "engine/ui/document/style_sheet.h"

#include <utility>

#include "engine/render/image_asset.h"
#include "engine/ui/document/style_property.h"

namespace engine {
namespace {

// Used in both directions: from selector text to kind, and from kind to name. ParseCompound's
// error message spells the same names out by hand, so a new kind has to be added there too.
constexpr std::pair<ElementKind, std::string_view> kKindNames[] = {
    {ElementKind::Element, "VisualElement"}, {ElementKind::Label, "Label"},
    {ElementKind::Button, "Button"},         {ElementKind::Toggle, "Toggle"},
    {ElementKind::DropdownField, "DropdownField"}, {ElementKind::RadioButton, "RadioButton"},
    {ElementKind::ScrollView, "ScrollView"},
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsIdentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// A cursor over the sheet's text that knows its line and stops at the first
// error.
class SheetReader {
 public:
  // Keeps views, not copies, so both texts must outlive the reader. The sheet and the errors it
  // returns own their strings.
  SheetReader(std::string_view text, std::string_view file) : text_(text), file_(file) {}

  StyleSheetParse Read() {
    auto sheet = std::make_shared<StyleSheet>();
    sheet->path = std::string(file_);
    while (SkipBlank() && !AtEnd()) {
      StyleRule rule;
      if (!ReadRule(rule)) return {nullptr, error_};
      sheet->rules.push_back(std::move(rule));
    }
    // An unclosed comment ends the loop through SkipBlank rather than through ReadRule, so the
    // error has to be checked once more here.
    if (!error_.empty()) return {nullptr, error_};
    return {std::move(sheet), {}};
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }
  // The reader moves through the text with this alone, one character at a time, which keeps
  // `line_` right. Changing `pos_` directly would make later errors name the wrong line.
  void Advance() {
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }

  // Keeps the first error, because a caller often fails again with a more general message after an
  // inner step has already said what is wrong. Returning false lets callers write `return
  // Fail(...)`.
  bool Fail(int line, std::string_view what) {
    if (error_.empty()) error_ = std::string(file_) + ":" + std::to_string(line) + ": " + std::string(what);
    return false;
  }

  // Skips spaces and comments; false on an unterminated comment.
  bool SkipBlank() {
    while (!AtEnd()) {
      if (IsSpace(Peek())) {
        Advance();
      } else if (text_.substr(pos_, 2) == "/*") {
        const int start = line_;
        const std::size_t end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) return Fail(start, "a comment is never closed");
        while (pos_ < end + 2) Advance();
      } else {
        break;
      }
    }
    return true;
  }

  // Reads up to (not including) one of `stops` outside quotes and
  // parentheses, comments dropped; false at the end of the text.
  bool ReadUntil(std::string_view stops, std::string& out) {
    char quote = 0;
    int depth = 0;
    while (!AtEnd()) {
      const char c = Peek();
      // Tested before the character is consumed, so on success the cursor stands on the stop
      // character and callers may Peek at it.
      if (quote == 0 && depth == 0 && stops.find(c) != std::string_view::npos) return true;
      if (quote == 0 && text_.substr(pos_, 2) == "/*") {
        if (!SkipBlank()) return false;
        out += ' ';
        continue;
      }
      if (quote != 0 && c == quote) quote = 0;
      else if (quote == 0 && (c == '"' || c == '\'')) quote = c;
      else if (quote == 0 && c == '(') ++depth;
      else if (quote == 0 && c == ')') --depth;
      if (c == '\n' && quote != 0) return Fail(line_, "a quoted text runs past the end of its line");
      out += c;
      Advance();
    }
    return false;
  }

  // Reads the selector list up to `{`, then declarations until `}`. Stray semicolons are skipped,
  // so `;;` and a trailing `;` are fine. The line is taken before the selector, so errors in the
  // selector and in loaded images point to where the rule starts.
  bool ReadRule(StyleRule& rule) {
    rule.line = line_;
    std::string selectorText;
    if (!ReadUntil("{};", selectorText) || Peek() != '{')
      return Fail(rule.line, "expected \"{\" after the selector \"" + selectorText + "\"");
    if (!ParseSelectorList(selectorText, rule.line, rule.selectors)) return false;
    Advance();  // '{'
    while (SkipBlank() && !AtEnd() && Peek() != '}') {
      if (Peek() == ';') Advance();
      else if (!ReadDeclaration(rule)) return false;
    }
    if (AtEnd()) return Fail(rule.line, "the rule is never closed with \"}\"");
    Advance();  // '}'
    return true;
  }

  bool ReadDeclaration(StyleRule& rule) {
    const int line = line_;
    std::string name;
    if (!ReadUntil(":;{}", name) || Peek() != ':')
      return Fail(line, "expected \"property: value\", found \"" + std::string(Trim(name)) + "\"");
    Advance();  // ':'
    std::string value;
    // Meeting `{` means that the text ran on into another rule, most likely because a `;` or `}`
    // was left out.
    if (!ReadUntil(";{}", value) || Peek() == '{') {
      if (!error_.empty()) return false;
      return Fail(line, "the value of \"" + std::string(Trim(name)) + "\" is never ended");
    }
    // A `;` is consumed, but a `}` is left for ReadRule, which needs it to end the rule. This is
    // what lets the last declaration go without a semicolon.
    if (Peek() == ';') Advance();
    std::string what;
    if (!ParseStyleDeclaration(Trim(name), value, rule.declarations, what)) return Fail(line, what);
    return true;
  }

  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
  }

  // Splits at commas. An empty piece is an error, so `.a,` and a rule without a selector are both
  // refused.
  bool ParseSelectorList(std::string_view text, int line, std::vector<Selector>& out) {
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = text.find(',', start);
      Selector selector;
      const std::string_view one = Trim(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
      if (one.empty()) return Fail(line, "an empty selector");
      if (!ParseSelector(one, line, selector)) return false;
      out.push_back(std::move(selector));
      if (comma == std::string_view::npos) return true;
      start = comma + 1;
    }
  }

  // Reads compounds from left to right and adds up their weight: `#a > Button.b` gives 10000 + 100
  // + 1 = 10101. Spaces are skipped, and two compounds with no `>` between them are joined as
  // descendants.
  bool ParseSelector(std::string_view text, int line, Selector& out) {
    std::size_t i = 0;
    bool pendingChild = false;
    while (i < text.size()) {
      if (IsSpace(text[i])) {
        ++i;
        continue;
      }
      if (text[i] == '>') {
        if (out.parts.empty() || pendingChild) return Fail(line, "\">\" needs a selector on each side");
        pendingChild = true;
        ++i;
        continue;
      }
      // Added before each compound except the first, so there is always one combinator fewer than
      // there are parts. MatchesFrom indexes by that.
      if (!out.parts.empty()) out.combinators.push_back(pendingChild ? Combinator::Child : Combinator::Descendant);
      pendingChild = false;
      SimpleSelector part;
      if (!ParseCompound(text, i, line, part)) return false;
      out.specificity += static_cast<int>(!part.name.empty()) * 10000 + static_cast<int>(part.classes.size()) * 100 +
                         static_cast<int>(!part.anyKind);
      out.parts.push_back(std::move(part));
    }
    if (pendingChild) return Fail(line, "\">\" needs a selector on each side");
    return true;
  }

  static std::string_view Ident(std::string_view text, std::size_t& i) {
    const std::size_t start = i;
    while (i < text.size() && IsIdentChar(text[i])) ++i;
    return text.substr(start, i - start);
  }

  // Reads an optional `*` or kind, then any number of `.class` and `#name` pieces, and moves `i`
  // past them. `*` leaves anyKind set, so it adds nothing to the specificity.
  bool ParseCompound(std::string_view text, std::size_t& i, int line, SimpleSelector& part) {
    if (text[i] == '*') {
      ++i;
    } else if (IsIdentChar(text[i])) {
      const std::string_view kind = Ident(text, i);
      if (!KindFromSelectorName(kind, part.kind))
        return Fail(line, "unknown element kind \"" + std::string(kind) +
                              "\" (VisualElement, Label, Button, Toggle, DropdownField, RadioButton, ScrollView)");
      part.anyKind = false;
    }
    while (i < text.size() && (text[i] == '.' || text[i] == '#')) {
      const char sigil = text[i++];
      const std::string_view ident = Ident(text, i);
      if (ident.empty()) return Fail(line, std::string("\"") + sigil + "\" without a name");
      if (sigil == '.') part.classes.emplace_back(ident);
      else if (!part.name.empty()) return Fail(line, "two names in one selector");
      else part.name = std::string(ident);
    }
    // A compound must end at a space, a `>` or the end of the text, so forms such as `:hover` are
    // refused. It also guarantees progress: had nothing been read, this test would fail, so
    // ParseSelector's loop cannot stall.
    if (i < text.size() && !IsSpace(text[i]) && text[i] != '>')
      return Fail(line, std::string("unsupported selector at \"") + std::string(text.substr(i)) + "\"");
    return true;
  }

  static bool KindFromSelectorName(std::string_view name, ElementKind& out) {
    for (const auto& [kind, kindName] : kKindNames)
      if (kindName == name) {
        out = kind;
        return true;
      }
    return false;
  }

  std::string_view text_;
  std::string_view file_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::string error_;
};

}  // namespace

std::string_view ElementKindSelectorName(ElementKind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return name;
  return "VisualElement";
}

StyleSheetParse ParseStyleSheet(std::string_view text, std::string_view fileName) {
  return SheetReader(text, fileName).Read();
}

// Returns an empty string on success. Images set to `none` have no path and are skipped, which
// leaves their sprite null. The sheet is changed in place, and errors give the line of the rule,
// since declarations do not record their own.
std::string LoadStyleSheetImages(ResourceFolder& folder, StyleSheet& sheet, std::string_view fileName) {
  for (StyleRule& rule : sheet.rules)
    for (StyleDeclaration& d : rule.declarations) {
      if (d.property != StyleProperty::BackgroundImage || d.imagePath.empty()) continue;
      AssetResult<ImageAsset> image = LoadAsset<ImageAsset>(folder, d.imagePath);
      if (!image.ok())
        return std::string(fileName) + ":" + std::to_string(rule.line) + ": background-image: " + image.error;
      d.image = image.asset->sprite;
    }
  return {};
}

AssetResult<StyleSheet> AssetLoader<StyleSheet>::Load(ResourceFolder& folder, std::string_view path) {
  AnyAsset loaded = folder.LoadTyped(path, kExtensions, typeid(StyleSheet), &ParseAny);
  // Replaces the error for a missing file with one that shows the path both as it was asked for
  // and with its extension.
  if (loaded.missing) loaded.error = "no style sheet at \"" + std::string(path) + "\" (" + std::string(path) + ".css)";
  return AssetResult<StyleSheet>::From(std::move(loaded));
}

AnyAsset AssetLoader<StyleSheet>::ParseAny(ResourceFolder& folder, const TextAsset& file) {
  StyleSheetParse parsed = ParseStyleSheet(file.text, file.path);
  if (!parsed.sheet) return {nullptr, std::move(parsed.error)};
  // Done while the sheet can still be changed, before it is handed over as an asset. An image that
  // does not load refuses the whole sheet, just as a syntax error does.
  if (std::string error = LoadStyleSheetImages(folder, *parsed.sheet, file.path); !error.empty())
    return {nullptr, std::move(error)};
  return {std::move(parsed.sheet), {}};
}

}  // namespace engine
