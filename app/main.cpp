// The `kemu` executable: boots the engine headless on the real clock, runs the
// game's start hooks and first scene, and steps frames at the target frame
// rate until asked to stop (Ctrl-C, SIGTERM, --frames, or the game quitting).
// Exit status: 0 after a run, 2 for a bad command line, an unusable data
// folder or a track that cannot be replayed.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/base/log.h"
#include "engine/net/http_client.h"
#include "engine/net/network_reachability.h"
#include "engine/scene/engine.h"
#include "game/accounts/kemu_inicio_de_consola.h"
#include "game/core/kemu_app_options.h"
#include "game/core/low_memory_rehearsal.h"
#include "game/kemu_start_hooks.h"
#include "game/map/gps_track_replay.h"
#include "game/scenes/kemu_scenes.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) { g_stop = 1; }

void PrintToStdout(engine::LogLevel level, std::string_view text) {
  const char* tag = level == engine::LogLevel::Info ? "" : level == engine::LogLevel::Warning ? "WARNING: " : "ERROR: ";
  std::printf("%s%.*s\n", tag, static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}

std::chrono::steady_clock::duration FramePeriod(engine::Engine& engine) {
  const int fps = engine.device().targetFrameRate();
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / (fps > 0 ? fps : 60)));
}

void RunLoop(engine::Engine& engine, long long frames) {
  auto next = std::chrono::steady_clock::now();
  for (long long n = 0; !g_stop && !engine.quitRequested() && (frames < 0 || n < frames); ++n) {
    engine.Step();
    next += FramePeriod(engine);
    const auto now = std::chrono::steady_clock::now();
    if (next < now) next = now;  // a slow frame does not make the next ones rush
    std::this_thread::sleep_until(next);
  }
}

// The password of `--login`, from the environment only, and taken out of it
// so that no program this one starts inherits it.
bool TakeLoginPassword(std::string& password) {
  const char* value = std::getenv("KEMU_PASSWORD");
  if (value == nullptr || *value == '\0') return false;
  password = value;
  unsetenv("KEMU_PASSWORD");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = kemu::KemuAppArgs::Parse(std::vector<std::string>(argv + 1, argv + argc));
  if (args.outcome != kemu::KemuAppArgs::Outcome::Run) {
    std::fputs(args.message.c_str(), args.outcome == kemu::KemuAppArgs::Outcome::Help ? stdout : stderr);
    return args.exitCode();
  }
  std::string password;
  if (!args.options.loginEmail.empty() && !TakeLoginPassword(password)) {
    std::fputs("kemu: --login needs the password in the environment variable KEMU_PASSWORD\n", stderr);
    return 2;
  }
  engine::Log::SetSink(PrintToStdout);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  engine::EngineOptions options;
  options.dataPath = args.options.dataDir;
  options.resourcesRoot = KEMU_RESOURCES_DIR;
  // The default sound device; without one the engine logs why and plays silently.
  options.audio.output = engine::AudioOutputKind::Device;
  options.audio.wavPath = args.options.audioWav;
  engine::Engine engine(options);
  // Opened now rather than by the first sound, so the device's line comes at
  // start and the --audio-wav file holds the whole run.
  engine::AudioMixer::Of(engine);
  if (!engine.dataFolder().ok()) {
    // Without it nothing the game keeps (preferences, the session state, the
    // forensic log) would survive the run; the reason is logged above.
    engine::Log::Error("[App] The data folder cannot be used; pass --data-dir with a folder this user can write.");
    return 2;
  }
  if (args.options.offline) {
    engine::HttpClient::Shared().SetOffline(true);
    engine::NetworkReachability::Force(engine::Reachability::NotReachable);
  }
  kemu::KemuSceneOptions scenes;
  // The intro hands over to the map: the pre-login menu it is meant to lead
  // to does not exist yet.
  scenes.trasArranque = kemu::EscenaMapa;
  if (!args.options.trackPath.empty()) {
    kemu::GPSTrackReplayOptions replayOptions;
    replayOptions.speed = args.options.trackSpeed;
    const auto replay = kemu::InstallTrackReplay(engine, args.options.trackPath, replayOptions);
    if (!replay.ok) {
      engine::Log::Error(replay.error);
      return 2;
    }
    // A recorded walk stands in for the device position.
    scenes.jugadorGuionado = true;
    scenes.minijuegoDeMuestra = true;
  }
  if (args.options.lowMemoryAt > 0) kemu::InstallLowMemoryAt(engine, args.options.lowMemoryAt);
  kemu::RegisterStartHooks(engine);
  kemu::KemuInicioDeConsola::RegistrarArranque(
      engine, {args.options.backend, args.options.caFile, args.options.loginEmail, std::move(password)});
  kemu::RegisterScenes(engine.scenes().registry(), scenes);
  engine.Boot(kemu::PrimeraEscena);
  RunLoop(engine, args.options.frames);
  engine.Shutdown();  // raises the quitting event: the session ends as a clean exit
  return 0;
}
