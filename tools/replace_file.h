#pragma once
// Replacing a file a tool writes into the source tree so that a run that
// stops half way leaves either the old file or the new one, never a torn one.

#include <filesystem>
#include <string>
#include <string_view>

namespace kemu::tools {

// Writes `text` to a temporary file beside `path` (making the folders it needs),
// flushes it to disk and renames it over `path`. Empty on success, else one
// line naming the file and what failed; the temporary file is then removed.
std::string ReplaceFile(const std::filesystem::path& path, std::string_view text);

}  // namespace kemu::tools
