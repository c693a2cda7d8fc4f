#pragma once
// The properties a document style sheet may set, and how each value reads:
// one property's text to parsed declarations (a shorthand such as `padding`
// gives four), and a declaration applied to a computed style.

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/document/style_sheet.h"

namespace engine {

// Appends the declarations of `name: value`; false with `error` (what is
// wrong, without the place) when the property is unknown or its value does
// not read.
bool ParseStyleDeclaration(std::string_view name, std::string_view value, std::vector<StyleDeclaration>& out,
                           std::string& error);

void ApplyStyleDeclaration(const StyleDeclaration& declaration, ComputedStyle& style);

}  // namespace engine
