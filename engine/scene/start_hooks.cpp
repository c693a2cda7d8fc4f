/*
 * Keeps named callbacks in one list and runs those of a chosen wave in the order they were added.
 * Hooks stay listed after a run, so running a wave again calls them again.
 */
#include "engine/scene/start_hooks.h"

#include <exception>

#include "engine/base/log.h"

namespace engine {

void StartHooks::Add(HookWave wave, std::string name, std::function<void()> hook) {
  hooks_.push_back({wave, std::move(name), std::move(hook)});
}

void StartHooks::Run(HookWave wave) {
  for (const auto& h : hooks_) {
    if (h.wave != wave) continue;
    // An exception is logged under the hook's name and the remaining hooks still run.
    try {
      h.fn();
    } catch (const std::exception& ex) {
      Log::Error("Start hook '" + h.name + "' failed: " + ex.what());
    }
  }
}

std::vector<std::string> StartHooks::Names(HookWave wave) const {
  std::vector<std::string> out;
  for (const auto& h : hooks_)
    if (h.wave == wave) out.push_back(h.name);
  return out;
}

}  // namespace engine
