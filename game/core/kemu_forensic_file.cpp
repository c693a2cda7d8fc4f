/*
 * Stamps, appends to and reads small text files in the engine's data folder. Append checks the
 * size before it writes, so a file may pass its limit by the latest entry and is shortened on a
 * later call.
 */
#include "game/core/kemu_forensic_file.h"

#include <chrono>
#include <ctime>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/store/data_folder.h"

namespace kemu {
namespace {

// The views point into `text`, which must outlive them. A final line end adds no empty line:
// "a\nb\n" gives two lines.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool KeepNewerHalf(std::string_view fileName) {
  const auto text = engine::DataFiles::ReadText(fileName);
  if (!text) return false;
  const auto lines = SplitLines(*text);
  std::string kept;
  kept.reserve(text->size() / 2 + 64);
  // Five lines start at index 2 and keep three. A single line starts at 0 and is kept whole,
  // however long.
  for (std::size_t i = lines.size() / 2; i < lines.size(); ++i) {
    kept += lines[i];
    kept += '\n';
  }
  return engine::DataFiles::WriteAtomic(fileName, kept);
}

}  // namespace

std::string KemuForensicFile::Stamp() {
  const engine::Engine* e = engine::Engine::CurrentOrNull();
  const auto wall = e ? e->clock().WallNow() : std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  // Fills the caller's struct, unlike localtime, whose shared buffer another thread could
  // overwrite.
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

bool KemuForensicFile::Append(std::string_view fileName, std::string_view entry, std::int64_t maxBytes) {
  const auto size = engine::DataFiles::FileSize(fileName);
  if (size && static_cast<std::int64_t>(*size) > maxBytes) KeepNewerHalf(fileName);  // on failure the trail just grows
  return engine::DataFiles::AppendLine(fileName, entry);
}

std::string KemuForensicFile::ReadTrimmed(std::string_view fileName) {
  const auto text = engine::DataFiles::ReadText(fileName);
  if (!text) return {};
  const auto first = text->find_first_not_of(" \t\r\n");
  // Text of white space alone reads as empty, the same as a missing file.
  if (first == std::string::npos) return {};
  const auto last = text->find_last_not_of(" \t\r\n");
  return text->substr(first, last - first + 1);
}

}  // namespace kemu
