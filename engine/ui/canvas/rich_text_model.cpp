/*
 * Turns tagged UTF-8 text into a flat list of styled glyphs. Parse decodes the text to code points
 * first, then walks them once, offering each bracketed span to StyleState. A span it accepts
 * changes the current style and produces no glyph; any other character becomes a glyph stamped
 * with the style in force at that point. The value parsers report failure through an empty
 * optional, which is how a malformed tag ends up as plain text.
 */
#include "engine/ui/canvas/rich_text_model.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which bytes of non-ASCII text can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

std::optional<int> HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

std::optional<Color> ParseHexColor(std::string_view hex) {
  std::vector<int> d;
  for (char c : hex) {
    auto v = HexDigit(c);
    if (!v) return std::nullopt;
    d.push_back(*v);
  }
  // Multiplying by 17 repeats the digit, as in CSS short colours: 8 becomes 136 (0x88) and F
  // becomes 255.
  if (d.size() == 3) return Color::FromBytes(d[0] * 17, d[1] * 17, d[2] * 17);
  if (d.size() == 6) return Color::FromBytes(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
  if (d.size() == 8) return Color::FromBytes(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5], d[6] * 16 + d[7]);
  return std::nullopt;
}

std::optional<Color> ParseColor(std::string_view value) {
  value = Unquote(value);
  if (!value.empty() && value.front() == '#') return ParseHexColor(value.substr(1));
  const std::string n = Lower(value);
  if (n == "white") return Color::white();
  if (n == "black") return Color::black();
  if (n == "red") return Color(1, 0, 0);
  if (n == "green") return Color(0, 1, 0);
  if (n == "blue") return Color(0, 0, 1);
  if (n == "yellow") return Color(1, 0.92f, 0.016f);
  if (n == "orange") return Color::FromBytes(255, 128, 0);
  if (n == "purple") return Color::FromBytes(160, 32, 240);
  return std::nullopt;
}

struct SizeValue {
  float pixels = 0;
  float scale = 1;
};

// The result is either pixels or a factor, with the other field left neutral: "24" gives 24
// pixels, "150%" gives scale 1.5 and pixels 0.
std::optional<SizeValue> ParseSize(std::string_view value) {
  value = Unquote(value);
  bool percent = !value.empty() && value.back() == '%';
  if (percent) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  const std::string s(value);
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  // The whole value must be consumed, so "12px" is refused. Writing !(v > 0) also rejects NaN, and
  // the upper limit rejects infinity; it is tested before the percentage is divided.
  if (end != s.c_str() + s.size() || !(v > 0) || v > 10000) return std::nullopt;
  return percent ? SizeValue{0, v / 100.0f} : SizeValue{v, 1};
}

// The style stacks while parsing; a closing tag pops its own stack only.
struct StyleState {
  // Bold and italic carry no value, so a depth count is enough: in <b><b>x</b>y</b> the y is still
  // bold.
  int bold = 0;
  int italic = 0;
  std::vector<Color> colors;
  std::vector<SizeValue> sizes;

  void Apply(RichGlyph& g) const {
    g.bold = bold > 0;
    g.italic = italic > 0;
    g.hasColor = !colors.empty();
    if (g.hasColor) g.color = colors.back();
    if (!sizes.empty()) {
      g.size = sizes.back().pixels;
      g.sizeScale = sizes.back().scale;
    }
  }

  // Applies the tag body (between the brackets); false when it is no tag of ours.
  bool Take(std::string_view body) {
    const bool closing = !body.empty() && body.front() == '/';
    if (closing) body.remove_prefix(1);
    const auto eq = body.find('=');
    const std::string name = Lower(body.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? std::string_view{} : body.substr(eq + 1);
    // A closing tag may not carry a value, so </color=red> stays as text.
    if (closing) return eq == std::string_view::npos && Close(name);
    if ((name == "b" || name == "i") && eq == std::string_view::npos) {
      ++(name == "b" ? bold : italic);
      return true;
    }
    if (name == "color") {
      // Pushed only when the value parses; a refused opening tag leaves the stack as it was.
      auto c = ParseColor(value);
      if (c) colors.push_back(*c);
      return c.has_value();
    }
    if (name == "size") {
      auto s = ParseSize(value);
      if (s) sizes.push_back(*s);
      return s.has_value();
    }
    return false;
  }

  // A known closing tag with nothing open is still accepted and so vanishes from the text; the
  // depth stays at 0 and an empty stack is not popped.
  bool Close(const std::string& name) {
    if (name == "b")
      bold = bold > 0 ? bold - 1 : 0;
    else if (name == "i")
      italic = italic > 0 ? italic - 1 : 0;
    else if (name == "color") {
      if (!colors.empty()) colors.pop_back();
    } else if (name == "size") {
      if (!sizes.empty()) sizes.pop_back();
    } else
      return false;
    return true;
  }
};

bool IsVisible(char32_t c) {
  return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x00A0 || c == 0x200B || c < 0x20);
}

}  // namespace

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the number of continuation bytes; -1 marks a byte that
    // cannot start a sequence.
    const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    // Also catches a sequence cut off by the end of the text, before the loop below would read
    // past it.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
      out += kReplacement;
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cb & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (cb & 0x3F);
    }
    if (!ok) {
      out += kReplacement;
      // Only the lead byte is skipped, so a good character after it survives: C3 41 decodes to
      // U+FFFD and then "A".
      ++i;
      continue;
    }
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Counts the text as written, tags included.
std::size_t Utf16Length(std::string_view text) {
  std::size_t n = 0;
  for (char32_t c : DecodeUtf8(text)) n += c >= 0x10000 ? 2 : 1;
  return n;
}

RichTextModel RichTextModel::Parse(std::string_view text, bool richText) {
  RichTextModel model;
  const std::u32string chars = DecodeUtf8(text);
  StyleState style;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (richText && chars[i] == U'<') {
      const auto close = chars.find(U'>', i + 1);
      if (close != std::u32string::npos) {
        std::string body;
        // Take works on UTF-8 bytes, so the span is encoded again.
        for (std::size_t k = i + 1; k < close; ++k) AppendUtf8(body, chars[k]);
        if (style.Take(body)) {
          // The loop's own increment then steps past the closing bracket.
          i = close;
          continue;
        }
      }
    }
    // After a refused span only the "<" is emitted and scanning resumes right behind it, so in "a
    // < b <i>x</i>" the later tag still works.
    RichGlyph g;
    g.codepoint = chars[i];
    g.visible = IsVisible(chars[i]);
    style.Apply(g);
    model.glyphs_.push_back(g);
  }
  return model;
}

std::string RichTextModel::plainText() const {
  std::string out;
  for (const auto& g : glyphs_) AppendUtf8(out, g.codepoint);
  return out;
}

}  // namespace engine
