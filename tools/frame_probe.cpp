// kemu-frame-probe: the sample walk of `kemu --offline --track` on a manual
// clock, so that every run steps the very same frames, for profiling the
// steady map frame.
//
//   kemu-frame-probe [--frames N] [--measure FIRST LAST] [--dt SECONDS] [--track-speed X]
//
// Frames FIRST..LAST (1-based, inclusive) are stepped inside MeasuredFrame, a
// function of its own that a profiler can select by name; tools/frame_profile.sh
// runs the probe under callgrind that way. At the end the probe prints one line
// with the frame count, the map's tile downloads started and the frame of the
// arrival (0 when the walk did not arrive).
//
// Nothing leaves the machine: the HTTP client is offline and the network
// unreachable, as with `kemu --offline`. The data folder is a fresh temporary
// folder, removed at the end.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "engine/base/log.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_fetcher.h"
#include "engine/net/http_client.h"
#include "engine/net/network_reachability.h"
#include "engine/scene/clock.h"
#include "engine/scene/engine.h"
#include "game/kemu_start_hooks.h"
#include "game/map/gps_track_replay.h"
#include "game/scenes/intro_video_controller.h"
#include "game/scenes/kemu_scenes.h"

namespace {

struct Options {
  long frames = 3300;
  long first = 400, last = 900;
  double dt = 1.0 / 60.0;
  double trackSpeed = 4;
};

// Counts the fetches the map starts and hands them to the real fetcher.
class CountingFetcher final : public engine::TileFetcher {
 public:
  explicit CountingFetcher(std::shared_ptr<engine::TileFetcher> inner) : inner_(std::move(inner)) {}
  std::shared_ptr<engine::TileFetch> Fetch(const engine::TileFetchRequest& request, Callback onDone) override {
    ++started;
    return inner_->Fetch(request, std::move(onDone));
  }
  bool Reachable(const std::string& urlTemplate) override { return inner_->Reachable(urlTemplate); }
  long started = 0;

 private:
  std::shared_ptr<engine::TileFetcher> inner_;
};

// Kept out of line so the profiler sees each measured frame as one call.
[[gnu::noinline]] void MeasuredFrame(engine::ManualClock& clock, engine::Engine& engine, double dt) {
  clock.Advance(dt);
  engine.Step();
}

bool ParseNumber(std::string_view text, double& out) {
  char* end = nullptr;
  const std::string s(text);
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

int Usage() {
  std::fputs("usage: kemu-frame-probe [--frames N] [--measure FIRST LAST] [--dt SECONDS] [--track-speed X]\n", stderr);
  return 2;
}

bool Parse(int argc, char** argv, Options& o) {
  auto number = [&](int& i, double& out) { return i + 1 < argc && ParseNumber(argv[++i], out); };
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    double v = 0, w = 0;
    if (a == "--frames" && number(i, v) && v >= 0) {
      o.frames = static_cast<long>(v);
    } else if (a == "--measure" && number(i, v) && number(i, w) && v >= 1 && w >= v) {
      o.first = static_cast<long>(v);
      o.last = static_cast<long>(w);
    } else if (a == "--dt" && number(i, v) && v > 0) {
      o.dt = v;
    } else if (a == "--track-speed" && number(i, v) && v > 0) {
      o.trackSpeed = v;
    } else {
      std::fprintf(stderr, "kemu-frame-probe: bad or incomplete option '%s'.\n", argv[i]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return Usage();
  std::error_code ec;
  const auto data = std::filesystem::temp_directory_path(ec) / ("kemu-frame-probe-" + std::to_string(::getpid()));
  long arrivedAt = 0, frame = 0;
  engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
    if (text.find("[Ruta] Llegada") != std::string_view::npos && arrivedAt == 0) arrivedAt = frame;
    if (level != engine::LogLevel::Info) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  });
  engine::ManualClock clock;
  engine::EngineOptions options;
  options.clock = &clock;
  options.dataPath = data.string();
  options.resourcesRoot = KEMU_RESOURCES_DIR;
  long started = 0;
  {
    engine::Engine engine(options);
    engine::HttpClient::Shared().SetOffline(true);
    engine::NetworkReachability::Force(engine::Reachability::NotReachable);
    kemu::GPSTrackReplayOptions replay;
    replay.printFixes = false;
    replay.speed = o.trackSpeed;
    const auto installed =
        kemu::InstallTrackReplay(engine, std::string(KEMU_RESOURCES_DIR) + "/tracks/monaco-ville-route.csv", replay);
    if (!installed.ok) {
      std::fprintf(stderr, "%s\n", installed.error.c_str());
      return 2;
    }
    kemu::KemuSceneOptions scenes;
    scenes.trasArranque = kemu::EscenaMapa;
    scenes.jugadorGuionado = true;
    kemu::RegisterStartHooks(engine);
    kemu::RegisterScenes(engine.scenes().registry(), scenes);
    kemu::IntroVideoController::SeguirAlDecodificador(engine, std::chrono::seconds(10));
    auto counter = std::make_shared<CountingFetcher>(engine::DefaultTileFetcher());
    // Before the map's first frame, so its very first downloads count too.
    engine.scenes().sceneLoaded.Subscribe([&](engine::Scene&, engine::LoadSceneMode) {
      if (auto* view = engine.FindObjectOfType<engine::MapView>()) view->tileManager().SetFetcher(counter);
    });
    engine.Boot(kemu::PrimeraEscena);
    for (frame = 1; frame <= o.frames; ++frame) {
      if (frame >= o.first && frame <= o.last) {
        MeasuredFrame(clock, engine, o.dt);
      } else {
        clock.Advance(o.dt);
        engine.Step();
      }
    }
    started = counter->started;
    engine.Shutdown();
  }
  engine::Log::SetSink(nullptr);
  std::filesystem::remove_all(data, ec);
  std::printf("frames=%ld measured=%ld..%ld dt=%g tile_downloads_started=%ld arrived_at_frame=%ld\n", o.frames, o.first,
              o.last, o.dt, started, arrivedAt);
  return 0;
}
