#pragma once
// An engine for one benchmark: a manual clock, a data folder of its own
// under /tmp (removed with it), the shipped resources, no request leaving the
// machine.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/scene/clock.h"
#include "engine/scene/engine.h"

namespace kemu::bench {

class BenchEngine {
 public:
  BenchEngine() : dataPath_(MakeDataFolder()), engine_(Options()) {}
  ~BenchEngine() {
    engine_.Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dataPath_, ec);
  }
  BenchEngine(const BenchEngine&) = delete;
  BenchEngine& operator=(const BenchEngine&) = delete;

  engine::Engine& engine() { return engine_; }
  engine::ManualClock& clock() { return clock_; }

 private:
  // No folder of its own is no run: falling back to a shared one would
  // remove that one afterwards.
  static std::string MakeDataFolder() {
    char folder[] = "/tmp/kemu-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
      std::fprintf(stderr, "could not make a data folder for the benchmark under /tmp\n");
      std::exit(1);
    }
    return folder;
  }
  engine::EngineOptions Options() {
    engine::EngineOptions o;
    o.clock = &clock_;
    o.dataPath = dataPath_;
    o.resourcesRoot = KEMU_RESOURCES_DIR;
    o.offline = true;
    return o;
  }

  engine::ManualClock clock_;
  std::string dataPath_;
  engine::Engine engine_;
};

}  // namespace kemu::bench
