/*
 * Reads the start of a file into the caller's buffer and picks single kB figures out of such text.
 * The reader returns a view of that buffer, and the parser scans a text line by line without
 * copying it. Both answer nullopt on failure.
 */
#include "engine/device/proc_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace engine {

std::optional<std::int64_t> ParseProcFieldKB(std::string_view text, std::string_view field) {
  size_t lineStart = 0;
  while (lineStart < text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    // The size test comes first so that the index of the colon stays in range. Requiring the colon
    // right after the name keeps "Pss" from matching a "Pss_Anon:" line.
    if (line.size() <= field.size() || line.substr(0, field.size()) != field || line[field.size()] != ':') continue;
    line.remove_prefix(field.size() + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc() || value < 0) return std::nullopt;
    std::string_view unit(end, static_cast<size_t>(line.data() + line.size() - end));
    while (!unit.empty() && (unit.front() == ' ' || unit.front() == '\t')) unit.remove_prefix(1);
    while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) unit.remove_suffix(1);
    // The unit also proves that the line is complete: "Pss: 1234 kB" cut to "Pss: 12" leaves an
    // empty unit and is rejected instead of reading as 12.
    if (unit != "kB") return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::optional<std::string_view> ReadProcFileInto(const std::string& path, std::span<char> buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::size_t used = 0;
  bool failed = false;
  // One read may return fewer bytes than asked, so reading goes on behind what has arrived until
  // end of file or a full buffer.
  while (used < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + used, buffer.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      failed = true;
      break;
    }
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (failed) return std::nullopt;
  return std::string_view(buffer.data(), used);
}

}  // namespace engine
