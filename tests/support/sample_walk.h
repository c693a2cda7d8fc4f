#pragma once
// The main job's sample walk in a test world: the recorded walk along the
// old-town route replayed faster than life, the game's start hooks and
// scenes, booted straight into the map scene with the route, the guide, the
// stand-in minigame at the cathedral and the scripted player. Offline as `kemu --offline` is: besides the world's
// offline HTTP client, no network interface until the world goes, so nothing
// leaves the machine; a backend on loopback is still reached.

#include <string>

#include "engine/device/memory_sampler.h"
#include "game/accounts/kemu_inicio_de_consola.h"
#include "tests/support/test_world.h"

namespace kemu::test {

struct SampleWalkOptions {
  double speed = 4;                           // track seconds per second; default 4
  KemuInicioDeConsola::Arranque cuenta = {};  // backend and sign-in; default none
  double lowMemoryAt = -1;                    // as `kemu --low-memory-at S`; default -1: never
  int caminataHacia = -1;                     // the walk simulator's building; default -1: off
};

// What every memory sample of the walk reads, as a roomy Linux machine gives
// it (no threshold, no low flag), so that no walk depends on the memory of
// the machine it runs on: pss 300 MB, 4000 MB available.
engine::MemorySample SampleWalkMemory();

// Installs the walk, registers hooks and scenes and boots; an empty string, or
// why the walk could not be installed.
std::string BootSampleWalk(TestWorld& world, const SampleWalkOptions& options = {});

}  // namespace kemu::test
