// kemu-backend: the game's backend model on an https loopback server, with a
// sample account and the old-town route's buildings, to play against.
//
//   KEMU_PASSWORD=... kemu-backend [--port N] [--password P] [--serve-seconds S]
//
// Once it listens it prints one fact a line on standard output:
//   url=https://127.0.0.1:PORT      the backend origin (the API is under /api)
//   email=muestra@kemu.test         the sample account
//   ca-file=/path/loopback_cert.pem the certificate a client must trust
// then serves until SIGINT or SIGTERM (or for S seconds) and exits 0. Each
// request is logged on standard error as "[Backend] METHOD PATH STATUS",
// never with a body, a header value or a token. The sample password comes
// from --password or KEMU_PASSWORD (preferred: a command line is visible to
// every user of the machine); it is never printed, and without one the
// program refuses to start. Exit status 2 for bad usage, 1 when the server
// cannot start.

#include <signal.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tools/loopback/kemu_backend_model.h"
#include "tools/loopback/kemu_backend_sample.h"
#include "tools/loopback/loopback_server.h"

namespace {

using kemu::loopback::KemuBackendModel;
using kemu::loopback::LoopbackFault;
using kemu::loopback::LoopbackReply;
using kemu::loopback::LoopbackServer;
using kemu::loopback::RecordedRequest;

constexpr int kUsageError = 2;
constexpr int kStartError = 1;

struct Options {
  int port = 0;
  std::string password;
  std::optional<int> serveSeconds;
};

int Usage(std::string_view problem) {
  std::cerr << "[Backend] " << problem << "\n"
            << "usage: KEMU_PASSWORD=... kemu-backend [--port N] [--password P] [--serve-seconds S]\n";
  return kUsageError;
}

std::optional<int> Whole(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

// Reads the options, or answers why not (an empty answer means they are good).
std::string ReadOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (i + 1 >= argc) return "the option " + std::string(name) + " needs a value";
    const std::string_view value = argv[++i];
    if (name == "--password") {
      options.password = value;
    } else if (name == "--port") {
      const std::optional<int> port = Whole(value, 0, 65535);
      if (!port) return "--port takes a port from 0 (a free one) to 65535, not \"" + std::string(value) + "\"";
      options.port = *port;
    } else if (name == "--serve-seconds") {
      options.serveSeconds = Whole(value, 1, 24 * 3600 * 365);
      if (!options.serveSeconds) return "--serve-seconds takes a whole number of seconds above 0";
    } else {
      return "unknown option " + std::string(name);
    }
  }
  if (options.password.empty()) {
    const char* fromEnvironment = std::getenv("KEMU_PASSWORD");
    if (fromEnvironment != nullptr) options.password = fromEnvironment;
  }
  if (options.password.empty()) return "no password for the sample account: set KEMU_PASSWORD or pass --password";
  return {};
}

// The path as a log may show it: printable ASCII only, and not too long.
std::string Printable(std::string_view path) {
  constexpr std::size_t kLongest = 200;
  std::string shown;
  for (const char c : path.substr(0, kLongest)) shown.push_back(c >= 0x20 && c < 0x7F ? c : '?');
  if (path.size() > kLongest) shown += "...";
  return shown;
}

void LogExchange(const RecordedRequest& request, const LoopbackReply& reply) {
  static std::mutex mutex;
  const std::string outcome = reply.fault == LoopbackFault::Stall   ? "stall"
                              : reply.fault == LoopbackFault::Reset ? "reset"
                                                                    : std::to_string(reply.status);
  const std::string line = "[Backend] " + Printable(request.method) + " " + Printable(request.path) + " " + outcome;
  std::lock_guard lock(mutex);
  std::cerr << line << std::endl;
}

// Blocks until SIGINT or SIGTERM, or until `seconds` have passed.
void WaitForStop(const sigset_t& stops, std::optional<int> seconds) {
  if (!seconds) {
    int received = 0;
    sigwait(&stops, &received);
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return;
    const auto secondsLeft = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec wait{static_cast<std::time_t>(secondsLeft.count()),
                        static_cast<long>(std::chrono::nanoseconds(left - secondsLeft).count())};
    if (sigtimedwait(&stops, nullptr, &wait) >= 0) return;  // a stop signal; else timed out or interrupted
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::string problem = ReadOptions(argc, argv, options); !problem.empty()) return Usage(problem);

  // Blocked before any thread starts, so that every server thread inherits
  // the mask and the signals wait for WaitForStop.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);

  KemuBackendModel model;  // before the server: it outlives the server's threads
  kemu::loopback::SeedSample(model, options.password);
  LoopbackServer server({.tls = true, .port = options.port});
  if (!server.ok()) {
    std::cerr << "[Backend] " << server.error() << "\n";
    return kStartError;
  }
  server.SetDefaultHandler([&model](const RecordedRequest& request) {
    LoopbackReply reply = model.Handle(request);
    LogExchange(request, reply);
    return reply;
  });

  std::cout << "url=" << server.origin() << "\n"
            << "email=" << kemu::loopback::kSampleEmail << "\n"
            << "ca-file=" << kemu::loopback::DefaultCertificateFile() << std::endl;
  WaitForStop(stops, options.serveSeconds);
  std::cerr << "[Backend] stopping" << std::endl;
  return 0;
}
