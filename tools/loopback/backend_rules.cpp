/*
 * Checks and normalises what clients send, using plain functions that keep no state. Letters and
 * digits are judged as ASCII by range, so the results do not depend on the locale. The routes trim
 * optional changes before testing them with these rules, and the state uses SameEmail to find
 * accounts.
 */
#include "tools/loopback/backend_rules.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace kemu::loopback {
namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
char LowerAscii(char c) { return IsAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// Takes digits only, so a sign or a space gives none. The callers pass at most four characters,
// which always fit an int.
std::optional<int> Digits(std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, IsAsciiDigit)) return std::nullopt;
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

bool LooksLikeEmail(std::string_view email) {
  if (email.empty() || email.find_first_of(" \t\r\n") != std::string_view::npos) return false;
  const std::size_t at = email.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == email.size()) return false;
  const std::size_t dot = email.find('.', at);
  return dot != std::string_view::npos && dot >= at + 2 && dot + 1 < email.size();
}

bool SameEmail(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string MaskEmail(std::string_view email) {
  const std::size_t at = email.find('@');
  // Without a local part to shorten, the whole text is hidden.
  if (at == std::string_view::npos || at == 0) return "***";
  return std::string(email.substr(0, 1)) + "***" + std::string(email.substr(at));
}

bool IsPin(std::string_view pin) { return pin.size() == 4 && std::ranges::all_of(pin, IsAsciiDigit); }

bool IsStrongPassword(std::string_view password) {
  // Bytes outside ASCII count as symbols too, so an "ñ" satisfies this part.
  const bool symbol = std::ranges::any_of(
      password, [](char c) { return !IsAsciiUpper(c) && !IsAsciiLower(c) && !IsAsciiDigit(c) && c != ' '; });
  return password.size() >= 8 && std::ranges::any_of(password, IsAsciiUpper) &&
         std::ranges::any_of(password, IsAsciiLower) && symbol;
}

std::string Trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  // For "  ab " first is 2 and the last kept character is at 3, giving a length of 2.
  return std::string(text.substr(first, text.find_last_not_of(kBlank) - first + 1));
}

std::size_t CharacterCount(std::string_view text) {
  // Continuation bytes have the form 10xxxxxx. "ñu" is three bytes, one of them a continuation, so
  // it counts as 2.
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool NameFits(std::string_view name, std::size_t shortest) {
  constexpr std::size_t kLongest = 100;
  const std::size_t length = CharacterCount(name);
  return length >= shortest && length <= kLongest;
}

std::optional<int> AgeInYears(std::string_view isoDate, std::int64_t nowUnixSec) {
  using namespace std::chrono;
  // The fixed length and dashes make the cuts below stay in range, and "2010-6-15" is refused.
  if (isoDate.size() != 10 || isoDate[4] != '-' || isoDate[7] != '-') return std::nullopt;
  const std::optional<int> y = Digits(isoDate.substr(0, 4));
  const std::optional<int> m = Digits(isoDate.substr(5, 2));
  const std::optional<int> d = Digits(isoDate.substr(8, 2));
  if (!y || !m || !d) return std::nullopt;
  const year_month_day born{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
  // Rejects days the calendar lacks, such as 2023-02-30.
  if (!born.ok()) return std::nullopt;
  const year_month_day today{floor<days>(sys_seconds{seconds{nowUnixSec}})};
  int age = static_cast<int>(today.year()) - *y;
  // The year difference is one too high until the birthday comes: born 2010-06-15, on 2024-06-14
  // it gives 14, lowered to 13. Someone born on 29 February turns a year older on 1 March in
  // common years.
  if (month_day{today.month(), today.day()} < month_day{born.month(), born.day()}) --age;
  return age;
}

}  // namespace kemu::loopback
