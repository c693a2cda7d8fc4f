#pragma once
// File plumbing of the forensic trail, on the engine's data folder: local time
// stamps from the engine's wall clock and bounded appends. Every operation
// reports failure by its return value and never throws.

#include <cstdint>
#include <string>
#include <string_view>

namespace kemu {

class KemuForensicFile {
 public:
  // Local time "yyyy-MM-dd HH:mm:ss" of the current engine's wall clock (the
  // system clock when no engine runs).
  static std::string Stamp();
  // When the file is longer than `maxBytes`, keeps its newer half of lines
  // (rounded up), replacing the file in one atomic step so a process killed
  // mid-rewrite leaves either the old or the new trail, never a cut one.
  // Then appends `entry` and a line end.
  static bool Append(std::string_view fileName, std::string_view entry, std::int64_t maxBytes);
  // The file's text without surrounding white space; empty when missing.
  static std::string ReadTrimmed(std::string_view fileName);
};

}  // namespace kemu
