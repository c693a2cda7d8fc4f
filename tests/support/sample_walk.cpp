#include "tests/support/sample_walk.h"

#include "engine/net/network_reachability.h"
#include "game/kemu_start_hooks.h"
#include "game/map/gps_track_replay.h"
#include "game/scenes/kemu_scenes.h"

namespace kemu::test {

std::string BootSampleWalk(TestWorld& world, const SampleWalkOptions& options) {
  // The engine reads the system's interfaces again once this world is gone.
  engine::NetworkReachability::Force(engine::Reachability::NotReachable);
  GPSTrackReplayOptions replay;
  replay.printFixes = false;
  replay.speed = options.speed;
  const auto installed = InstallTrackReplay(
      world.engine(), std::string(KEMU_SOURCE_DIR) + "/resources/tracks/monaco-ville-route.csv", replay);
  if (!installed.ok) return installed.error;
  KemuSceneOptions scenes;
  scenes.trasArranque = EscenaMapa;
  scenes.jugadorGuionado = true;
  scenes.minijuegoDeMuestra = true;
  RegisterStartHooks(world.engine());
  KemuInicioDeConsola::RegistrarArranque(world.engine(), options.cuenta);
  RegisterScenes(world.engine().scenes().registry(), scenes);
  world.engine().Boot(PrimeraEscena);
  return {};
}

}  // namespace kemu::test
