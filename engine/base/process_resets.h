#pragma once
// Process-wide state of the engine layer (switches, hooks and events kept in
// statics) that belongs to the game running on an engine, not to the process.
// Each piece registers how to put itself back, next to its definition, and
// every engine runs all of them when it is created and when it is destroyed:
// each engine (each test's) starts as the first one of the process did, and
// nothing a run left behind reaches code that runs after its engine is gone.
//
// Registration is a namespace-scope constant in the file that owns the state,
// so the reset is linked in exactly when the state is:
//   [[maybe_unused]] const bool kReset = ProcessResets::Add("TileManager", &TileManager::ResetStatics);

#include <string>
#include <vector>

namespace engine {

class ProcessResets {
 public:
  using ResetFn = void (*)();

  // Adds a reset under `name`; adding a name again changes nothing. Returns
  // true, for the registering constant.
  static bool Add(const char* name, ResetFn reset);
  // Runs every reset in the order they were added.
  static void RunAll();
  // The registered names, in order.
  static std::vector<std::string> Names();
};

}  // namespace engine
