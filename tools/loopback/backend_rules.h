#pragma once
// The account rules the backend model enforces on what clients send: e-mail
// addresses, passwords, guardian PINs, names and birth dates; and how it
// masks a guardian's e-mail when it names it to someone not signed in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kemu::loopback {

// Not empty, no spaces, an '@' neither first nor last, then a '.' at least two
// characters after it and before the last character.
bool LooksLikeEmail(std::string_view email);
// The same address, ignoring the case of ASCII letters.
bool SameEmail(std::string_view a, std::string_view b);
// "ana.tutora@example.com" -> "a***@example.com".
std::string MaskEmail(std::string_view email);

// Exactly four ASCII digits.
bool IsPin(std::string_view pin);
// At least 8 characters with an ASCII capital, an ASCII small letter and a
// symbol (anything but an ASCII letter, digit or space).
bool IsStrongPassword(std::string_view password);

// Without leading and trailing spaces, tabs and line breaks.
std::string Trimmed(std::string_view text);
// Characters of UTF-8 text (code points; continuation bytes not counted).
std::size_t CharacterCount(std::string_view text);
// A name of `shortest` to 100 characters.
bool NameFits(std::string_view name, std::size_t shortest);

// Whole years from the birth date "yyyy-MM-dd" to the UTC date of `nowUnixSec`;
// negative for a date after it; none when the text is not a real date in that form.
std::optional<int> AgeInYears(std::string_view isoDate, std::int64_t nowUnixSec);

}  // namespace kemu::loopback
