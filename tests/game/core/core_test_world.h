#pragma once
// A fresh engine with the game's start hooks registered, on a manual clock
// with a temporary data folder. A test may give its own resources root (a
// temporary folder with authored files) in place of the shipped resources.

#include <memory>
#include <optional>
#include <string>

#include "engine/scene/engine.h"
#include "engine/store/resources.h"
#include "game/kemu_start_hooks.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace kemu::test {

struct CoreWorldOptions {
  TestWorldOptions world;     // data folder and device facts
  std::string resourcesRoot;  // default empty = the shipped resources
};

class CoreWorld {
 public:
  explicit CoreWorld(CoreWorldOptions o = {}) : world_(o.world) {
    if (!o.resourcesRoot.empty()) {
      resources_ = std::make_unique<engine::ResourceFolder>(o.resourcesRoot);
      engine::Resources::Use(resources_.get());
    }
    RegisterStartHooks(world_.engine());
    AddScene("Inicio");
  }
  ~CoreWorld() {
    if (resources_) engine::Resources::Use(&world_.engine().resources());
  }

  void AddScene(
      const std::string& name, double loadSeconds = 0.0,
      engine::SceneBuilder builder = [](engine::Engine&, engine::Scene&) {}) {
    world_.engine().scenes().registry().Register(name, engine::SceneDef{std::move(builder), loadSeconds});
  }
  void Boot(const std::string& first = "Inicio") { world_.engine().Boot(first); }

  TestWorld& world() { return world_; }
  engine::Engine& engine() { return world_.engine(); }
  const std::string& dataPath() const { return world_.dataPath(); }
  std::string activeScene() { return engine().scenes().activeScene()->name(); }

 private:
  TestWorld world_;
  std::unique_ptr<engine::ResourceFolder> resources_;
};

}  // namespace kemu::test
