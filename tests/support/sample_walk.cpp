#include "tests/support/sample_walk.h"

#include "engine/net/network_reachability.h"
#include "game/kemu_start_hooks.h"
#include "game/map/gps_track_replay.h"
#include "game/scenes/kemu_scenes.h"

namespace kemu::test {

std::string BootSampleWalk(TestWorld& world) {
  // The engine reads the system's interfaces again once this world is gone.
  engine::NetworkReachability::Force(engine::Reachability::NotReachable);
  GPSTrackReplayOptions replay;
  replay.printFixes = false;
  replay.speed = 4;
  const auto installed = InstallTrackReplay(
      world.engine(), std::string(KEMU_SOURCE_DIR) + "/resources/tracks/monaco-ville-walk.csv", replay);
  if (!installed.ok) return installed.error;
  KemuSceneOptions scenes;
  scenes.trasArranque = EscenaMapa;
  scenes.paseoDeMuestra = true;
  RegisterStartHooks(world.engine());
  RegisterScenes(world.engine().scenes().registry(), scenes);
  world.engine().Boot(PrimeraEscena);
  return {};
}

}  // namespace kemu::test
