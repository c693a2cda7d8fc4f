/*
 * Joins a prefix, kept as given, to a lower-cased id: "ruta." and "Centro" give "ruta.centro".
 * Authored text replaces missing entries.
 */
#include "game/routes/route_name_key.h"

#include "game/core/ui_strings.h"
#include "game/routes/invariant_lower_case.h"

namespace kemu {

std::string RouteNameKey(std::string_view prefix, std::string_view id) {
  return std::string(prefix) + ToLowerInvariant(id);
}

std::string LocalizedNameOr(const std::string& key, const std::string& authored) {
  return UIStrings::HasKey(key) ? UIStrings::Get(key) : authored;
}

}  // namespace kemu
