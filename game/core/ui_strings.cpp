/*
 * Finds interface texts by key and fills their numbered placeholders. The first lookup merges the
 * string tables of the resource folder into one map, which then serves all later calls until
 * ResetStatics drops it. Get picks the cell for the language and shows the key in brackets when
 * there is no text. Format passes that text to TryFormat, which parses each placeholder and pads
 * its argument, and keeps the unformatted text on failure.
 */
#include "game/core/ui_strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "engine/base/log.h"
#include "engine/store/asset_reader.h"
#include "game/core/localization_settings.h"
#include "game/core/ui_string_table_so.h"

namespace kemu {
namespace {

using Lookup = std::map<std::string, UIStringTableSO::Entry, std::less<>>;

std::optional<Lookup>& LookupSlot() {
  static std::optional<Lookup> lookup;
  return lookup;
}

Lookup BuildLookup() {
  Lookup lookup;
  engine::ResourceFolder* folder = engine::Resources::Current();
  if (folder == nullptr) return lookup;
  for (const auto& table : engine::LoadAllAssets<UIStringTableSO>(*folder, UIStrings::ResourcesPath)) {
    for (const auto& row : table->entries) {
      if (row.key.empty()) continue;
      // The first row of a key wins, so the order in which tables are loaded decides between
      // duplicates across tables.
      if (lookup.count(row.key)) {
        engine::Log::Warning("[UIStrings] Clave repetida '" + row.key + "' en la tabla '" + table->name +
                             "'. Se usa la primera.");
        continue;
      }
      lookup.emplace(row.key, row);
    }
  }
  return lookup;
}

const Lookup& Table() {
  auto& slot = LookupSlot();
  // Built once and kept, even if it came out empty because no resource folder was current.
  if (!slot) slot = BuildLookup();
  return *slot;
}

// Reads "index[,alignment][:format]" from a placeholder body.
bool ParsePlaceholder(std::string_view body, std::size_t& index, int& alignment) {
  // For "0,-6:N2" the head is "0,-6", giving index 0 and alignment -6. What follows the colon is
  // dropped, because the arguments arrive as finished strings.
  const std::size_t colon = body.find(':');
  const std::string_view head = body.substr(0, colon);
  const std::size_t comma = head.find(',');
  const std::string_view indexText = head.substr(0, comma);
  auto [p, ec] = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
  // The number must fill its whole field: "0x" or an empty body is rejected, not read as far as it
  // goes.
  if (ec != std::errc() || p != indexText.data() + indexText.size() || indexText.empty()) return false;
  alignment = 0;
  if (comma == std::string_view::npos) return true;
  std::string_view a = head.substr(comma + 1);
  while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
  auto [q, ec2] = std::from_chars(a.data(), a.data() + a.size(), alignment);
  return ec2 == std::errc() && q == a.data() + a.size() && !a.empty();
}

std::string Aligned(const std::string& value, int alignment) {
  // Widened before the sign is dropped: -INT_MIN does not fit an int.
  const long long magnitude = alignment < 0 ? -static_cast<long long>(alignment) : alignment;
  // The cap keeps a huge alignment in a text from asking for a huge string. Width counts bytes:
  // "7" becomes "  7" at 3 and "7  " at -3.
  const std::size_t width = std::min(static_cast<std::size_t>(magnitude), UIStrings::MaxAlignmentWidth);
  if (value.size() >= width) return value;
  const std::string pad(width - value.size(), ' ');
  return alignment < 0 ? value + pad : pad + value;
}

// Rounds a plain decimal text ("-12.345") to one decimal, half away from zero.
std::string RoundToOneDecimal(std::string_view text) {
  // Works on digits alone, with the decimal appended to the integer part: "9.96" gives "99", the 6
  // rounds it up to "00", a 1 is put in front, and "100" is written as "10.0".
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t dot = text.find('.');
  std::string digits(text.substr(0, dot));  // integer part
  const std::string_view frac = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  digits += frac.empty() ? '0' : frac[0];
  if (frac.size() > 1 && frac[1] >= '5') {
    int i = static_cast<int>(digits.size()) - 1;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i < 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i];
  }
  // A result of zero loses its sign, so "-0.04" gives "0.0" and not "-0.0".
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  std::string out = (negative && !zero) ? "-" : "";
  out += digits.substr(0, digits.size() - 1);
  out += '.';
  out += digits.back();
  return out;
}

}  // namespace

std::string UIStrings::Get(std::string_view key) { return Get(key, LocalizationSettings::CurrentLanguage()); }

std::string UIStrings::Get(std::string_view key, DialogueLanguage language) {
  if (key.empty()) return {};
  const Lookup& table = Table();
  auto it = table.find(key);
  if (it == table.end()) return "[" + std::string(key) + "]";
  const std::string& text = it->second.Get(language);
  // A key whose chosen cell and Spanish fallback are both blank looks the same as an unknown key.
  return IsBlank(text) ? "[" + std::string(key) + "]" : text;
}

bool UIStrings::HasKey(std::string_view key) { return !key.empty() && Table().count(key) > 0; }

bool UIStrings::TryFormat(std::string_view text, const std::vector<std::string>& args, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '}') {
      // A doubled brace stands for one literal brace; a single closing brace outside a placeholder
      // makes the whole format fail.
      if (i + 1 < text.size() && text[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      return false;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    const std::size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) return false;
    std::size_t index = 0;
    int alignment = 0;
    // An index past the arguments fails as well: "{1}" with one argument returns false, leaving in
    // `out` what was written so far.
    if (!ParsePlaceholder(text.substr(i + 1, close - i - 1), index, alignment) || index >= args.size()) return false;
    out += Aligned(args[index], alignment);
    i = close;
  }
  return true;
}

std::string UIStrings::Format(std::string_view key, const std::vector<std::string>& args) {
  std::string text = Get(key, LocalizationSettings::CurrentLanguage());
  // With no arguments the text isn't parsed, so its braces, doubled ones included, are shown as
  // written.
  if (args.empty()) return text;
  std::string formatted;
  return TryFormat(text, args, formatted) ? formatted : text;
}

// Rounds the shortest decimal that reads back as `valor`, so a value shown
// as 0.35 rounds like 0.35 and not like its binary neighbour 0.3499999.
std::string UIStrings::UnDecimal(float valor) {
  // NaN and the infinities have no decimal digits to round, so they are shown as zero.
  if (!std::isfinite(valor)) valor = 0.0f;
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed);
  std::string text = ec == std::errc() ? RoundToOneDecimal(std::string_view(buf, end - buf)) : "0.0";
  // The text has exactly one dot here, as both the rounding and the "0.0" fallback write one, so
  // the search can't miss.
  if (LocalizationSettings::CurrentLanguage() == DialogueLanguage::German) text[text.find('.')] = ',';
  return text;
}

// References obtained from Table end here; the next lookup reads the assets again.
void UIStrings::ResetStatics() { LookupSlot().reset(); }

}  // namespace kemu
