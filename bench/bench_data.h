#pragma once
// The benchmarks read the test fixtures under tests/data.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/scene/clock.h"
#include "engine/scene/engine.h"
#include "engine/store/regular_file.h"

namespace kemu::bench {

// The fixture's bytes; a missing one ends the program with the file named,
// as a benchmark over no data would measure nothing.
inline std::string ReadBenchData(const std::string& name) {
  constexpr std::uint64_t kMaxFixtureBytes = 64u << 20;
  const engine::RegularFileRead file =
      engine::ReadRegularFile(std::string(KEMU_TEST_DATA_DIR) + "/" + name, kMaxFixtureBytes);
  if (!file.ok()) {
    std::fprintf(stderr, "benchmark fixture missing or unreadable: %s\n", file.message.c_str());
    std::exit(1);
  }
  return *file.text;
}

// A fresh data folder under /tmp for a benchmark's engine, removed with it.
class BenchDataFolder {
 public:
  BenchDataFolder() {
    char folder[] = "/tmp/kemu-bench-XXXXXX";
    path_ = ::mkdtemp(folder) ? folder : "/tmp";
  }
  ~BenchDataFolder() {
    std::error_code ec;
    if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
  }
  BenchDataFolder(const BenchDataFolder&) = delete;
  BenchDataFolder& operator=(const BenchDataFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// An engine of the shipped resources on `clock`, its data in `data`, secrets
// in memory, nothing sent off the machine.
inline engine::EngineOptions BenchEngineOptions(engine::ManualClock& clock, const BenchDataFolder& data) {
  engine::EngineOptions o;
  o.clock = &clock;
  o.dataPath = data.path();
  o.resourcesRoot = KEMU_RESOURCES_DIR;
  o.secureStore = engine::SecureStoreKind::Memory;
  o.offline = true;
  return o;
}

}  // namespace kemu::bench
