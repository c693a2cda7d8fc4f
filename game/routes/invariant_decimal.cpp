#include "game/routes/invariant_decimal.h"

#include <charconv>
#include <cmath>

namespace kemu {
namespace {

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view TrimAscii(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool TryParseInvariantDouble(std::string_view text, double& value) {
  text = TrimAscii(text);
  // from_chars takes a leading minus but no plus.
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  const bool minus = !text.empty() && text.front() == '-';
  if (plus && minus) return false;
  const std::string_view body = minus ? text.substr(1) : text;
  // Only digits or a decimal point may start the number: this keeps out the
  // words "inf" and "nan" that from_chars would accept.
  if (body.empty() || !(IsDigit(body.front()) || body.front() == '.')) return false;
  double parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) {
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace kemu
