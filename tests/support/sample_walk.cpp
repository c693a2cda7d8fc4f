#include "tests/support/sample_walk.h"

#include <cstdint>

#include "engine/net/network_reachability.h"
#include "game/core/low_memory_rehearsal.h"
#include "game/kemu_start_hooks.h"
#include "game/map/gps_track_replay.h"
#include "game/scenes/intro_video_controller.h"
#include "game/scenes/kemu_scenes.h"

namespace kemu::test {

engine::MemorySample SampleWalkMemory() {
  engine::MemorySample sample;
  sample.valid = true;
  sample.pssKB = std::int64_t{300} * 1024;
  sample.availableKB = std::int64_t{4000} * 1024;
  return sample;
}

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
  scenes.caminataHacia = options.caminataHacia;
  RegisterStartHooks(world.engine());
  KemuInicioDeConsola::RegistrarArranque(world.engine(), options.cuenta);
  RegisterScenes(world.engine().scenes().registry(), scenes);
  // The hosts speak and hold their dialogues' ends until the voice is over,
  // so voices end on the walk's clock.
  world.RenderAudioWithTheClock();
  IntroVideoController::SeguirAlDecodificador(world.engine(), std::chrono::seconds(10));
  world.engine().memorySampler().Script(SampleWalkMemory());
  if (options.lowMemoryAt > 0) InstallLowMemoryAt(world.engine(), options.lowMemoryAt);
  world.engine().Boot(PrimeraEscena);
  return {};
}

}  // namespace kemu::test
