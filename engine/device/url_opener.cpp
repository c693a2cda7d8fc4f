/*
 * Checks an address, logs a shortened form of it, then either records it or starts a launcher
 * process with it. Both the check and the log form find the host through the same scheme test.
 * Started processes are remembered by id and collected without blocking, before each new launch
 * and on destruction. The static calls at the end pass an address to the installed opener and
 * answer false without one.
 */
#include "engine/device/url_opener.h"

#include "engine/base/log.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <system_error>

extern char** environ;

namespace engine {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The text after "http://" or "https://", or npos when the scheme is another.
size_t AfterWebScheme(std::string_view url) {
  const std::string head = Lower(url.substr(0, 8));
  if (head.rfind("http://", 0) == 0) return 7;
  if (head.rfind("https://", 0) == 0) return 8;
  return std::string_view::npos;
}

// The scheme for a refusal message; the rest of a refused address is not
// logged, since it may be script or a local path.
std::string SchemeOf(std::string_view url) {
  const size_t colon = url.find(':');
  // Without a colon, or with one at the start or past index 32, the text before it isn't taken for
  // a scheme, which also bounds what reaches the log.
  if (colon == std::string_view::npos || colon == 0 || colon > 32) return "(none)";
  const std::string_view scheme = url.substr(0, colon);
  const bool plain = std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
  return plain ? Lower(scheme) : "(none)";
}

}  // namespace

UrlOpener::UrlOpener(UrlOpenerOptions options) : options_(std::move(options)) {}

UrlOpener::~UrlOpener() { ReapFinished(); }

bool UrlOpener::IsOpenable(std::string_view url) {
  const size_t rest = AfterWebScheme(url);
  if (rest == std::string_view::npos || rest >= url.size()) return false;
  if (url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;  // no host
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // the cast lets UTF-8 text pass.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
}

std::string UrlOpener::Loggable(std::string_view url) {
  // Query and fragment go first, so a '/' or '@' inside them can't be mistaken for part of the
  // host section below.
  url = url.substr(0, url.find_first_of("?#"));
  const size_t rest = AfterWebScheme(url);
  if (rest == std::string_view::npos) return std::string(url);
  const size_t authorityEnd = std::min(url.find('/', rest), url.size());
  const size_t at = url.substr(0, authorityEnd).rfind('@');
  if (at == std::string_view::npos || at < rest) return std::string(url);
  return std::string(url.substr(0, rest)) + std::string(url.substr(at + 1));
}

bool UrlOpener::Open(std::string_view url) {
  if (!IsOpenable(url)) {
    if (AfterWebScheme(url) != std::string_view::npos) {
      Log::Warning(
          "[Browser] Refused to open a web address that has no host or has spaces or control "
          "characters; percent-encode them.");
    } else {
      Log::Warning("[Browser] Refused to open an address with the scheme " + SchemeOf(url) +
                   ": only http and https addresses are opened.");
    }
    return false;
  }
  Log::Info("[Browser] Opening " + Loggable(url));
  if (options_.mode == UrlOpenMode::Record) {
    recorded_.emplace_back(url);
    return true;
  }
  return Launch(std::string(url));
}

bool UrlOpener::Launch(const std::string& url) {
  ReapFinished();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The launcher gets an empty standard input, so it can't take input meant for the game.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // argv needs writable char pointers, so the program name and address are copied into local
  // strings that live through the spawn call.
  std::string program = options_.launcher;
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so the message is built from that value and not
  // from errno. Success means only that the process started, not that a page opened.
  const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    Log::Warning("[Browser] Could not start '" + program + "' to open " + Loggable(url) + ": " +
                 std::error_code(error, std::generic_category()).message() +
                 ". Install xdg-utils or open the address by hand.");
    return false;
  }
  launched_.push_back(pid);
  return true;
}

// Launchers may run for as long as the browser they start, so they are never
// waited for; finished ones are collected whenever another address opens.
void UrlOpener::ReapFinished() {
  // With WNOHANG, waitpid gives 0 while the child still runs, and that id stays listed. The
  // child's id (now reaped) or -1 (nothing to wait for) drops the entry.
  std::erase_if(launched_, [](int pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

namespace {

ServiceSlot<UrlOpener>& Slot() {
  static ServiceSlot<UrlOpener> slot(
      "[Browser] No address opener is installed: nothing is opened. Create the engine before opening addresses.");
  return slot;
}

}  // namespace

void Browser::Use(UrlOpener* opener) { Slot().Use(opener); }
UrlOpener* Browser::Current() { return Slot().Get(); }

bool Browser::Open(std::string_view url) {
  UrlOpener* opener = Current();
  return opener != nullptr && opener->Open(url);
}

}  // namespace engine
