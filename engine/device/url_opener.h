#pragma once
// Opening a web address in the user's browser. Only http and https addresses
// are opened: anything else (javascript:, file:, intent or custom schemes)
// could run code or reach local files, and is refused with a warning. The
// address goes to the launcher as one argument, never through a shell, and the
// log shows it without its user, query and fragment, which can carry tokens.

#include "engine/store/service_slot.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class UrlOpenMode {
  Launch,  // start the launcher program
  Record,  // only remember the address (tests)
};

struct UrlOpenerOptions {
  UrlOpenMode mode = UrlOpenMode::Launch;  // default Launch
  std::string launcher = "xdg-open";       // program looked up on PATH; default "xdg-open"
};

class UrlOpener {
 public:
  explicit UrlOpener(UrlOpenerOptions options = {});
  ~UrlOpener();
  UrlOpener(const UrlOpener&) = delete;
  UrlOpener& operator=(const UrlOpener&) = delete;

  // True when the address was handed to the launcher (or recorded).
  bool Open(std::string_view url);

  // An http or https address with a host and no spaces or control characters.
  static bool IsOpenable(std::string_view url);
  // The address as it may be logged: without user information, query and fragment.
  static std::string Loggable(std::string_view url);

  // Record mode: every address opened, in order.
  const std::vector<std::string>& recorded() const { return recorded_; }

 private:
  bool Launch(const std::string& url);
  void ReapFinished();

  UrlOpenerOptions options_;
  std::vector<std::string> recorded_;
  std::vector<int> launched_;  // launcher processes not yet reaped
};

// The engine's current opener. With none installed, nothing opens (an error
// logged once per gap).
class Browser {
 public:
  static void Use(UrlOpener* opener);
  static UrlOpener* Current();
  static bool Open(std::string_view url);
};

}  // namespace engine
