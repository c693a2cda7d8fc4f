#pragma once
// Outside text quoted in a message (a bad input line, an option value, a file
// name) must keep the message on one line, short and harmless to a terminal,
// whatever the text holds: megabytes, line breaks, escape sequences, bytes
// that are not UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kExcerptChars = 80;
// File and folder names are longer than most values; this still keeps a name
// that came in as a 10 MB argument to one readable line.
inline constexpr std::size_t kNameExcerptChars = 160;

// Bytes taken by the well-formed UTF-8 character at the start of `text`
// (no overlong forms, no surrogates, nothing above U+10FFFF); 0 when `text`
// is empty or does not start with one.
std::size_t Utf8CharLength(std::string_view text);
bool IsValidUtf8(std::string_view text);
// `text` with every byte that is not part of a well-formed UTF-8 character
// replaced by U+FFFD, as a decoder that never fails reads it.
std::string ToValidUtf8(std::string_view text);

// `text` fit to quote: control characters (C0, DEL, C1) become \n, \r, \t,
// \xNN or \u00NN, a byte that is not part of a UTF-8 character becomes \xNN,
// and past `maxChars` characters (an escape counts as one) the rest is cut
// and "..." appended. Only the part kept is read.
std::string TextExcerpt(std::string_view text, std::size_t maxChars = kExcerptChars);
// The excerpt between single quotes: 'text'.
std::string QuotedExcerpt(std::string_view text, std::size_t maxChars = kExcerptChars);
// A file or folder name the same way, allowing kNameExcerptChars.
std::string QuotedName(std::string_view name);

}  // namespace engine
