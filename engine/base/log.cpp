/*
 * Sends each log line to one process-wide sink, held with its mutex in function-local statics so
 * that logging works even while other files' statics are being built. LogCapture installs a sink
 * that stores lines and puts the previous one back when destroyed, so nested captures must end in
 * reverse order of creation.
 */
#include "engine/base/log.h"

#include <cstdio>

namespace engine {
namespace {

std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}

LogSink& Sink() {
  static LogSink sink = &Log::DefaultSink;
  return sink;
}

}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  LogSink sink;
  {
    // The sink is copied under the lock but called after it is released, so a sink may itself log
    // or call SetSink without deadlocking.
    std::lock_guard lock(SinkMutex());
    sink = Sink();
  }
  if (sink) sink(level, text);
}

LogSink Log::SetSink(LogSink sink) {
  std::lock_guard lock(SinkMutex());
  LogSink previous = std::move(Sink());
  Sink() = std::move(sink);
  return previous;
}

void Log::DefaultSink(LogLevel level, std::string_view text) {
  FILE* out = level == LogLevel::Info ? stdout : stderr;
  const char* prefix = level == LogLevel::Info ? "" : (level == LogLevel::Warning ? "WARNING " : "ERROR ");
  // A string_view need not end in a null, so the precision bounds the read.
  std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  std::fflush(out);
}

LogCapture::LogCapture() {
  previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    // The view is only good during the call, so the text is copied.
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous_)); }

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

// An empty needle is found in every text, so it counts all lines at the level.
int LogCapture::count(LogLevel level, std::string_view needle) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& line : lines_)
    if (line.level == level && line.text.find(needle) != std::string::npos) ++n;
  return n;
}

int LogCapture::countContaining(std::string_view needle) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& line : lines_)
    if (line.text.find(needle) != std::string::npos) ++n;
  return n;
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
