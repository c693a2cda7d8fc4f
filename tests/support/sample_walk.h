#pragma once
// The main job's sample walk in a test world: the recorded walk through the
// old town replayed at 4x, the game's start hooks and scenes, booted straight
// into the map scene with the guide leading to the cathedral. Offline for as
// long as an OfflineNetwork lives, so nothing leaves the machine.

#include <string>

#include "tests/support/test_world.h"

namespace kemu::test {

// No network interface, as with `kemu --offline` (every test world's HTTP
// client is offline already); back to normal when it goes.
class OfflineNetwork {
 public:
  OfflineNetwork();
  ~OfflineNetwork();
  OfflineNetwork(const OfflineNetwork&) = delete;
  OfflineNetwork& operator=(const OfflineNetwork&) = delete;
};

// Installs the walk, registers hooks and scenes and boots; an empty string, or
// why the walk could not be installed.
std::string BootSampleWalk(TestWorld& world);

}  // namespace kemu::test
