#pragma once
// Text made fit to stand between double quotes in JSON: quote and backslash
// escaped, the usual short escapes (\n \r \t \b \f), every other character
// below U+0020 as \u00XX, so a strict parser takes the result whatever the
// text held. Other bytes pass as they are: the caller makes them UTF-8.

#include <string>
#include <string_view>

namespace engine {

// `escapeSlash` also writes '/' as "\/", a form some servers answer with.
std::string JsonEscaped(std::string_view s, bool escapeSlash = false);

}  // namespace engine
