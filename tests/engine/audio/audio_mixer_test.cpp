// The mixer around the voices: filters on the source's object, the engine
// closing it, and the outputs (a WAV copy read back, a missing device).

#include "engine/audio/audio_mixer.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>

#include "engine/audio/audio_filter.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "tests/engine/audio/audio_test_clips.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

// Counts its calls and sets every sample to `set`, or multiplies it by `scale`.
class ProbeFilter : public AudioFilter {
 public:
  // Atomic because the mixer calls the filter on its own thread while the test reads the counts
  // from another.
  std::atomic<int> calls{0};
  std::atomic<int> lastChannels{0};
  std::atomic<std::size_t> lastSize{0};
  float scale = 1;
  // A negative value turns `set` off and leaves `scale` in charge, so 0 can still be used to force
  // silence.
  float set = -1;
  void OnAudioFilterRead(std::span<float> data, int channels) override {
    ++calls;
    lastChannels = channels;
    lastSize = data.size();
    for (float& s : data) s = set >= 0 ? set : s * scale;
  }
};

// The members are initialised in the order they are declared, and each needs the ones above it:
// the object comes from the world's engine and the source from the object.
struct AudioMixerTest : ::testing::Test {
  TestWorld w;
  GameObject* object = w.engine().CreateObject("voz");
  AudioSource* source = object->AddComponent<AudioSource>();
  AudioMixer& mixer = AudioMixer::Of(w.engine());

  void SetUp() override {
    object->AddComponent<AudioListener>();
    source->SetClip(test_clips::Constant(kMixerSampleRate));
    // Looped, so the clip can't run out however many buffers a test renders.
    source->SetLoop(true);
  }
  // Renders one buffer and returns the left sample of its first frame. With a constant clip this
  // one sample stands for the whole buffer.
  float Render() { return mixer.RenderForTest(1024)[0]; }
};

TEST_F(AudioMixerTest, FiltersRunOncePerPlayingBufferInComponentOrder) {
  auto* first = object->AddComponent<ProbeFilter>();
  first->set = 0.1f;
  auto* second = object->AddComponent<ProbeFilter>();
  second->scale = 3;
  source->Play();
  // 0.1 set by the first and tripled by the second gives 0.3. In the opposite order the first
  // would overwrite the result and leave 0.1.
  EXPECT_FLOAT_EQ(Render(), 0.3f) << "the first filter's output is the second's input";
  for (int i = 0; i < 3; ++i) Render();
  // One buffer rendered for the check above and three in the loop.
  EXPECT_EQ(first->calls, 4);
  EXPECT_EQ(second->calls, 4);
  EXPECT_EQ(first->lastChannels, 2);
  // The size counts samples, not frames: 1024 frames of 2 channels.
  EXPECT_EQ(first->lastSize, 2048u);

  source->Pause();
  Render();
  EXPECT_EQ(first->calls, 4) << "not while the source is paused";
  source->UnPause();
  source->bypassEffects = true;
  EXPECT_FLOAT_EQ(Render(), 0.5f) << "bypassed";
  EXPECT_EQ(first->calls, 4);
  source->bypassEffects = false;

  first->SetEnabled(false);
  // Only the tripling is left: 0.5 x 3 = 1.5. The rendered floats go above 1 without being
  // clipped.
  EXPECT_FLOAT_EQ(Render(), 1.5f) << "a disabled filter is left out";
  w.engine().Destroy(second);
  // Destroy only takes effect during a step, so the filter has to be gone before the next render.
  w.Step();
  EXPECT_FLOAT_EQ(Render(), 0.5f);
  first->SetEnabled(true);
  EXPECT_FLOAT_EQ(Render(), 0.1f);
}

TEST_F(AudioMixerTest, FiltersAndSourcesMayGoWhileTheMixerPlays) {
  object->AddComponent<ProbeFilter>()->scale = 2;
  source->Play();
  GameObject* other = w.engine().CreateObject("otra");
  auto* second = other->AddComponent<AudioSource>();
  // Shorter than one buffer and not looped, so this voice ends by itself in the render below,
  // while the other is still playing when its object is destroyed.
  second->SetClip(test_clips::Constant(100));
  second->Play();
  Render();
  w.engine().Destroy(object);
  w.engine().Destroy(other);
  w.Step();
  EXPECT_FLOAT_EQ(Render(), 0.0f) << "their voices are free";

  GameObject* again = w.engine().CreateObject("de nuevo");
  // The earlier listener went with the destroyed object, and without a new one the mix would be
  // silent.
  again->AddComponent<AudioListener>();
  auto* reused = again->AddComponent<AudioSource>();
  reused->SetClip(test_clips::Constant(kMixerSampleRate, 0.25f));
  reused->Play();
  // The old filter doubled its input, so one left on the voice would give 0.5 here.
  EXPECT_FLOAT_EQ(Render(), 0.25f) << "a voice taken again carries none of the old filters";
}

TEST(AudioOutputTest, TheWavCopyHoldsTheMixAndItsHeaderOnClose) {
  kemu::test::TempFolder folder;
  const std::string path = folder / "mezcla.wav";
  {
    engine::ManualClock clock;
    EngineOptions options;
    options.clock = &clock;
    options.dataPath = folder / "datos";
    options.secureStore = SecureStoreKind::Memory;
    options.offline = true;
    options.audio.output = AudioOutputKind::Manual;
    options.audio.wavPath = path;
    // The engine lives in this inner block because its destructor closes the file. Read any
    // earlier, the WAV's header might not yet hold the final length.
    Engine e(options);
    GameObject* o = e.CreateObject("musica");
    o->AddComponent<AudioListener>();
    auto* s = o->AddComponent<AudioSource>();
    // One and a half buffers of sound in the three rendered below, so the copy must hold both the
    // tone and the silence after it.
    s->SetClip(test_clips::Constant(1536, 0.5f));
    s->Play();
    AudioMixer::Of(e).RenderForTest(3 * 1024);
  }
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  EXPECT_EQ(info.frames, 3 * 1024);
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.samplerate, kMixerSampleRate);
  EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  std::vector<float> samples(static_cast<std::size_t>(info.frames) * 2);
  EXPECT_EQ(sf_readf_float(f, samples.data(), info.frames), info.frames);
  sf_close(f);
  // The copy has 16-bit samples, so the values come back rounded, well within a thousandth.
  EXPECT_NEAR(samples[0], 0.5f, 1e-3f);
  // The right sample of the clip's last frame, 1535. The next line reads the left sample of the
  // frame after it.
  EXPECT_NEAR(samples[2 * 1535 + 1], 0.5f, 1e-3f);
  EXPECT_EQ(samples[2 * 1536], 0.0f) << "the clip's end";
}

TEST(AudioOutputTest, WithoutADeviceOneLineAndSilence) {
  // No driver of that name exists, whatever the machine has.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "kemu-ninguno");
  LogCapture log;
  kemu::test::TempFolder folder;
  engine::ManualClock clock;
  EngineOptions options;
  options.clock = &clock;
  options.dataPath = folder.path();
  options.secureStore = SecureStoreKind::Memory;
  options.offline = true;
  options.audio.output = AudioOutputKind::Device;
  {
    Engine e(options);
    AudioMixer& mixer = AudioMixer::Of(e);
    EXPECT_TRUE(mixer.RenderForTest(1024).empty()) << "only the Manual output renders on request";
  }
  // The hint belongs to the whole process, so it is put back for the tests that run later.
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  // Counted after the engine has closed, so a repeat during the render or the shutdown would show.
  EXPECT_EQ(log.countContaining("[Audio] No sound device"), 1);
}

}  // namespace
}  // namespace engine
