#pragma once
// The process-wide "current" instance behind a static facade (Prefs, DataFiles,
// Resources, Device, Memory, Browser, Secrets). The engine owns one service of
// each kind per engine instance and installs it with Use(); the facade forwards
// to it.
//
// A facade used while nothing is installed logs one error per gap (Use() starts
// a new gap) and then answers with safe defaults, so a misordered start-up shows
// in the log once instead of flooding it. Main thread only.

#include "engine/base/log.h"

#include <string>
#include <string_view>

namespace engine {

template <class Service>
class ServiceSlot {
 public:
  explicit ServiceSlot(std::string_view missingMessage) : missingMessage_(missingMessage) {}

  void Use(Service* service) {
    service_ = service;
    reported_ = false;
  }

  // The installed service, or nullptr (after logging the missing message once).
  Service* Get() {
    if (service_ == nullptr && !reported_) {
      reported_ = true;
      Log::Error(missingMessage_);
    }
    return service_;
  }

  Service* Peek() const { return service_; }

 private:
  std::string missingMessage_;
  Service* service_ = nullptr;
  bool reported_ = false;
};

}  // namespace engine
