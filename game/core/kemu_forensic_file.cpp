#include "game/core/kemu_forensic_file.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/scene/engine.h"

namespace kemu {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

bool HalveByRename(const std::string& path) {
  const std::vector<std::string> lines = ReadLines(path);
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (std::size_t i = lines.size() / 2; i < lines.size(); ++i) out << lines[i] << '\n';
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  return !ec;
}

}  // namespace

std::string KemuForensicFile::Stamp() {
  const engine::Engine* e = engine::Engine::CurrentOrNull();
  const auto wall = e ? e->clock().WallNow() : std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

bool KemuForensicFile::Append(const std::string& path, std::string_view entry, std::int64_t maxBytes) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (!ec && static_cast<std::int64_t>(size) > maxBytes) HalveByRename(path);  // on failure the trail just grows
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out << entry << '\n';
  return static_cast<bool>(out.flush());
}

bool KemuForensicFile::WriteWhole(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out << text;
  return static_cast<bool>(out.flush());
}

std::string KemuForensicFile::ReadTrimmed(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

}  // namespace kemu
