#pragma once
// The main job's sample walk in a test world: the recorded walk through the
// old town replayed at 4x, the game's start hooks and scenes, booted straight
// into the map scene with the sample route and the guide. Offline as
// `kemu --offline` is: besides the world's offline HTTP client, no network
// interface until the world goes, so nothing leaves the machine.

#include <string>

#include "tests/support/test_world.h"

namespace kemu::test {

// Installs the walk, registers hooks and scenes and boots; an empty string, or
// why the walk could not be installed.
std::string BootSampleWalk(TestWorld& world);

}  // namespace kemu::test
