#pragma once
// A fresh engine with the game's start hooks, a temporary data folder and
// (optionally) a temporary resources root. Declared in this order so the
// engine shuts down (writing its last files) before the folder goes away.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/scene/engine.h"
#include "game/core/kemu_device_port.h"
#include "game/core/kemu_store_port.h"
#include "game/kemu_start_hooks.h"
#include "tests/support/test_world.h"

namespace kemu::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kemu_core_XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string Write(const std::string& relative, const std::string& text) const {
    const auto p = std::filesystem::path(path_) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

 private:
  std::string path_;
};

struct PortsGuard {
  PortsGuard(const std::string& dataDir, const std::string& resourcesRoot) {
    KemuStorePort::SetPersistentDataPath(dataDir);
    KemuStorePort::SetResourcesRoot(resourcesRoot);
  }
  ~PortsGuard() {
    KemuStorePort::SetPersistentDataPath("");
    KemuStorePort::SetResourcesRoot("");
    KemuDevicePort::OverrideFacts(std::nullopt);
    KemuDevicePort::OverrideProcMemory(nullptr);
  }
};

// Boots on "Inicio" (an empty scene) unless told otherwise. `resourcesRoot`
// empty means the shipped resources.
class CoreWorld {
 public:
  explicit CoreWorld(std::string resourcesRoot = "")
      : ports_(temp_.path() + "/data", resourcesRoot) {
    RegisterStartHooks(world_.engine());
    AddScene("Inicio");
  }
  void AddScene(const std::string& name, double loadSeconds = 0.0,
                engine::SceneBuilder builder = [](engine::Engine&, engine::Scene&) {}) {
    world_.engine().scenes().registry().Register(name, engine::SceneDef{std::move(builder), loadSeconds});
  }
  void Boot(const std::string& first = "Inicio") { world_.engine().Boot(first); }

  TestWorld& world() { return world_; }
  engine::Engine& engine() { return world_.engine(); }
  const TempFolder& temp() const { return temp_; }
  std::string dataDir() const { return temp_.path() + "/data"; }
  std::string activeScene() { return engine().scenes().activeScene()->name(); }

 private:
  TempFolder temp_;
  PortsGuard ports_;
  TestWorld world_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kemu::test
