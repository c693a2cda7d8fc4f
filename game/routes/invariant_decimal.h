#pragma once
// Reading decimal numbers written in the invariant culture: optional
// surrounding white space, optional sign, decimal point, optional exponent, no
// thousands separators. Independent of the process locale.

#include <string_view>

namespace kemu {

// ASCII white space (blank, tab, CR, LF, vertical tab, form feed) trimmed off both ends.
std::string_view TrimAscii(std::string_view text);

// True and `value` set when the whole text is one finite decimal number;
// false (value untouched) for anything else, including "nan" and "inf".
bool TryParseInvariantDouble(std::string_view text, double& value);

}  // namespace kemu
