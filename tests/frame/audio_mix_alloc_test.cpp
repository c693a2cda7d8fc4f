// Mixing allocates nothing: a buffer of many voices, one looping, one
// pitched, one filtered, and one ending inside it. Counted on the calling
// thread, which renders while the mixer thread idles.

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_filter.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "tests/frame/counting_allocator.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

class HalfFilter : public engine::AudioFilter {
 public:
  void OnAudioFilterRead(std::span<float> data, int) override {
    for (float& s : data) s *= 0.5f;
  }
};

engine::AudioClipPtr Tone(std::size_t frames, int channels) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->channels = channels;
  clip->sourceSampleRate = engine::kMixerSampleRate;
  clip->samples.assign(frames * static_cast<std::size_t>(channels), 0.1f);
  return clip;
}

TEST(AudioMixAllocTest, MixingBuffersAllocatesNothing) {
  TestWorld w;
  w.engine().CreateObject("oido")->AddComponent<engine::AudioListener>();
  engine::AudioMixer& mixer = engine::AudioMixer::Of(w.engine());
  for (int i = 0; i < 10; ++i) {
    engine::GameObject* o = w.engine().CreateObject("voz");
    auto* s = o->AddComponent<engine::AudioSource>();
    s->SetClip(Tone(i == 0 ? 3000 : 48000, i % 2 + 1));
    s->SetLoop(i == 1);
    s->SetPitch(i == 2 ? 1.12f : 1.0f);
    if (i == 3) o->AddComponent<HalfFilter>();
    s->Play();
  }
  mixer.RenderForTest(1024);  // the commands are in, the reports out
  AllocationCount count;
  mixer.RenderHereForTest(8 * 1024);
  count.Stop();
  EXPECT_EQ(count.allocations(), 0u) << count.Where();
}

}  // namespace
}  // namespace kemu::test
