#pragma once
// File plumbing of the forensic trail: local time stamps from the engine's wall
// clock, bounded appends and whole-file writes. Every operation reports
// failure by its return value and never throws.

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
  // (rounded up), written to a temporary file that replaces the log by rename,
  // so a process killed mid-rewrite leaves either the old or the new trail.
  // Then appends `entry` + "\n".
  static bool Append(const std::string& path, std::string_view entry, std::int64_t maxBytes);
  static bool WriteWhole(const std::string& path, std::string_view text);
  // The file's text without surrounding white space; empty when missing.
  static std::string ReadTrimmed(const std::string& path);
};

}  // namespace kemu
