#pragma once
// The UI-string keys of routes and buildings ("ruta." or "edificio." + id in
// lower case) and their names in the current language.

#include <string>
#include <string_view>

namespace kemu {

// `prefix` + `id` lower-cased the same on every device.
std::string RouteNameKey(std::string_view prefix, std::string_view id);
// The UI string of `key` when the table has it, else `authored`.
std::string LocalizedNameOr(const std::string& key, const std::string& authored);

}  // namespace kemu
