#pragma once
// Start hooks: static functions the engine calls without any scene object, in
// three waves. Every process-wide state of the game registers its reset in the
// first wave, so each fresh engine (each test) starts clean.

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class HookWave {
  SubsystemRegistration,  // reset process-wide state
  BeforeSceneLoad,        // before the first scene loads
  AfterSceneLoad,         // after the first scene has loaded
};

class StartHooks {
 public:
  void Add(HookWave wave, std::string name, std::function<void()> hook);
  void Run(HookWave wave);
  std::vector<std::string> Names(HookWave wave) const;

 private:
  struct Hook {
    HookWave wave;
    std::string name;
    std::function<void()> fn;
  };
  std::vector<Hook> hooks_;
};

}  // namespace engine
