// One mixer buffer of 1,024 frames (21.3 ms of sound at 48 kHz) with what the
// busiest moment of the game plays at once: the eight effect voices of the
// effects runner, a dialogue voice through the gain limiter, and the looping
// menu theme, all decoded from the shipped sounds. The buffer is mixed on the
// benchmark's own thread (the mixer thread idles meanwhile), so the time is
// the mixing alone and the counting allocator sees every allocation of it.
//
// Counters: share_of_buffer is the mixing time over the buffer's own
// duration (under 1 keeps up with the device); allocs_per_buffer counts the
// heap allocations of one steady buffer, which must be 0.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_data.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/clock.h"
#include "engine/scene/engine.h"
#include "game/core/kemu_gain_filter.h"
#include "game/core/kemu_music_manager.h"
#include "game/core/kemu_sfx.h"
#include "game/core/kemu_sfx_runner.h"
#include "game/core/kemu_sfx_set.h"
#include "tests/frame/counting_allocator.h"

namespace {

constexpr std::size_t kBufferFrames = 1024;
constexpr double kBufferSeconds = static_cast<double>(kBufferFrames) / engine::kMixerSampleRate;
constexpr kemu::KemuSfx::Tipo kEfectos[] = {
    kemu::KemuSfx::Tipo::Seleccion,    kemu::KemuSfx::Tipo::Ganar,         kemu::KemuSfx::Tipo::Perder,
    kemu::KemuSfx::Tipo::Insuficiente, kemu::KemuSfx::Tipo::Desbloqueado,  kemu::KemuSfx::Tipo::Bloqueado,
    kemu::KemuSfx::Tipo::PiezaColocada, kemu::KemuSfx::Tipo::BotellaReventada,
};

class MixScene {
 public:
  MixScene() : engine_(Options()) {
    engine_.CreateObject("Camara")->AddComponent<engine::AudioListener>();
    for (kemu::KemuSfx::Tipo tipo : kEfectos) kemu::KemuSfx::Reproducir(tipo);
    // Looped so that all eight stay busy for every buffer of the run.
    for (const auto& voz : kemu::KemuSfxRunner::instancia()->pool()) voz->SetLoop(true);

    engine::GameObject* voz = engine_.CreateObject("Voz");
    voz->AddComponent<kemu::KemuGainFilter>()->SetGanancia(2.5f);
    auto* fuente = voz->GetComponent<engine::AudioSource>();
    fuente->SetClip(engine::LoadAudioClip("KeMuAudio/Voces/nubaro_bienvenida_es"));
    fuente->SetLoop(true);
    fuente->Play();

    // Made outside a scene build, the manager wakes before its theme is set:
    // the next menu scene is what starts it.
    auto* musica = engine_.CreateObject("Musica")->AddComponent<kemu::KemuMusicManager>();
    musica->temaAventura = engine::LoadAudioClip("KeMuAudio/Musica/tema_aventura");
    musica->ActualizarParaEscena("MainMenu");

    clock_.Advance(1.0 / 60);
    engine_.Step();  // the sources' commands reach the mixer
    if (kemu::KemuSfx::Set() == nullptr || !kemu::KemuMusicManager::EstaSonando() || !fuente->isPlaying())
      std::fprintf(stderr, "[Bench] the shipped sounds did not load: the buffer mixes less than it should\n");
  }
  std::span<const float> Mix() { return engine::AudioMixer::Of(engine_).RenderHereForTest(kBufferFrames); }

 private:
  engine::EngineOptions Options() {
    engine::EngineOptions o = kemu::bench::BenchEngineOptions(clock_, data_);
    o.randomSeed = 7;
    o.audio.output = engine::AudioOutputKind::Manual;
    o.audio.bufferFrames = static_cast<int>(kBufferFrames);
    return o;
  }
  kemu::bench::BenchDataFolder data_;
  engine::ManualClock clock_;
  engine::Engine engine_;
};

void BM_MixBuffer(benchmark::State& state) {
  MixScene scene;
  for (int i = 0; i < 8; ++i) scene.Mix();  // warm: every voice has started
  std::size_t allocs = 0;
  {
    kemu::test::AllocationCount count;
    scene.Mix();
    count.Stop();
    allocs = count.allocations();
    if (allocs > 0) std::fprintf(stderr, "%s\n", count.Where().c_str());
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(scene.Mix().data());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double perBuffer = seconds / static_cast<double>(state.iterations());
  state.counters["share_of_buffer"] = perBuffer / kBufferSeconds;
  state.counters["buffer_ms"] = kBufferSeconds * 1000;
  state.counters["allocs_per_buffer"] = static_cast<double>(allocs);
}
BENCHMARK(BM_MixBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
