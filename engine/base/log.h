#pragma once
// The engine log. Every line has a level; the sink is replaceable so tests can
// read what was logged (LogCapture) and the app can print to standard output.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
};

using LogSink = std::function<void(LogLevel, std::string_view)>;

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Replaces the sink; returns the previous one. An empty sink drops lines.
  static LogSink SetSink(LogSink sink);
  // The default sink: information to stdout, warnings and errors to stderr.
  static void DefaultSink(LogLevel level, std::string_view text);
};

// Records every line while alive (and still forwards nothing). Tests use it to
// check what was logged. Not for use across threads beyond the log's own lock.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  // Number of lines at `level` whose text contains `needle`.
  int count(LogLevel level, std::string_view needle) const;
  int countContaining(std::string_view needle) const;
  bool contains(std::string_view needle) const { return countContaining(needle) > 0; }
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  LogSink previous_;
};

}  // namespace engine
