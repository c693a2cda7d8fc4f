// The streamed voice: what a producer writes reaches the mix at the stream's
// volume, a dry stream plays silence and counts it, a full one drops and
// counts, and a producer thread racing the mixer keeps every frame in order.

#include "engine/audio/audio_stream.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;

constexpr std::size_t kBuffer = 1024;  // the test world's mixer buffer

// `frames` stereo frames: left `left`, right `right`.
std::vector<float> Stereo(std::size_t frames, float left, float right) {
  std::vector<float> s(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    s[i * 2] = left;
    s[i * 2 + 1] = right;
  }
  return s;
}

struct AudioStreamTest : ::testing::Test {
  TestWorld w;
  AudioMixer& mixer = AudioMixer::Of(w.engine());
  std::shared_ptr<AudioStream> stream = std::make_shared<AudioStream>(4 * kBuffer);
  GameObject* ear = w.engine().CreateObject("oido");

  void SetUp() override {
    ear->AddComponent<AudioListener>();
    ASSERT_TRUE(mixer.AddStream(stream));
    stream->SetPlaying(true);
  }
};

TEST_F(AudioStreamTest, FedFramesReachTheMixAtTheVolume) {
  stream->Write(Stereo(kBuffer, 0.5f, -0.25f));
  stream->SetVolume(0.5f);
  const std::span<const float> out = mixer.RenderForTest(kBuffer);
  ASSERT_EQ(out.size(), kBuffer * 2);
  for (std::size_t i = 0; i < kBuffer; ++i) {
    ASSERT_FLOAT_EQ(out[i * 2], 0.25f) << "frame " << i;
    ASSERT_FLOAT_EQ(out[i * 2 + 1], -0.125f) << "frame " << i;
  }
  EXPECT_EQ(stream->framesPlayed(), kBuffer);
  EXPECT_EQ(stream->underrunFrames(), 0u);
}

TEST_F(AudioStreamTest, RunningDryPlaysSilenceAndCountsTheUnderrun) {
  stream->Write(Stereo(100, 0.5f, 0.5f));
  const std::span<const float> out = mixer.RenderForTest(kBuffer);
  EXPECT_FLOAT_EQ(out[std::size_t{99} * 2], 0.5f);
  for (std::size_t i = std::size_t{100} * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "sample " << i;
  EXPECT_EQ(stream->underrunFrames(), kBuffer - 100);
  // Once the producer says it is done, running dry is the end, not an underrun.
  stream->Finish();
  mixer.RenderForTest(kBuffer);
  EXPECT_EQ(stream->underrunFrames(), kBuffer - 100);
}

TEST_F(AudioStreamTest, PausedItKeepsItsFramesAndUnheardItStillMovesOn) {
  stream->Write(Stereo(2 * kBuffer, 0.5f, 0.5f));
  stream->SetPlaying(false);
  EXPECT_EQ(mixer.RenderForTest(kBuffer)[0], 0.0f);
  EXPECT_EQ(stream->queuedFrames(), 2 * kBuffer);
  EXPECT_EQ(stream->underrunFrames(), 0u);

  stream->SetPlaying(true);
  w.engine().DestroyImmediate(ear);
  EXPECT_EQ(mixer.RenderForTest(kBuffer)[0], 0.0f);
  EXPECT_EQ(stream->queuedFrames(), kBuffer);  // read, only not heard
}

TEST_F(AudioStreamTest, AFullRingDropsWhatDoesNotFit) {
  EXPECT_EQ(stream->Write(Stereo(3 * kBuffer, 0.1f, 0.1f)), 3 * kBuffer);
  EXPECT_EQ(stream->Write(Stereo(2 * kBuffer, 0.2f, 0.2f)), kBuffer);
  EXPECT_EQ(stream->droppedFrames(), kBuffer);
  EXPECT_EQ(stream->freeFrames(), 0u);
  mixer.RenderForTest(kBuffer);
  EXPECT_EQ(stream->freeFrames(), kBuffer);
}

TEST_F(AudioStreamTest, RemovedItIsNoLongerRead) {
  stream->Write(Stereo(kBuffer, 0.5f, 0.5f));
  mixer.RemoveStream(*stream);
  EXPECT_EQ(mixer.RenderForTest(kBuffer)[0], 0.0f);
  EXPECT_EQ(stream->queuedFrames(), kBuffer);
}

// The producer writes a count (whole numbers, exact in a float) while the
// mixer thread renders: each frame played is the one after the last,
// whatever the two threads' timing.
TEST_F(AudioStreamTest, AProducerThreadRacingTheMixerKeepsTheOrder) {
  constexpr std::size_t kFrames = 40 * kBuffer;
  std::thread producer([&] {
    std::size_t next = 0;
    std::vector<float> chunk;
    while (next < kFrames) {
      const std::size_t n = std::min<std::size_t>({300, kFrames - next, stream->freeFrames()});
      chunk.clear();
      for (std::size_t i = 0; i < n; ++i) {
        const auto v = static_cast<float>(next + i + 1);
        chunk.push_back(v);
        chunk.push_back(-v);
      }
      next += stream->Write(chunk);
      std::this_thread::yield();
    }
    stream->Finish();
  });
  float last = 0;
  std::size_t heard = 0;
  while (heard < kFrames) {
    const std::span<const float> out = mixer.RenderForTest(kBuffer);
    for (std::size_t i = 0; i < kBuffer; ++i) {
      if (out[i * 2] == 0.0f) continue;  // dry for a moment
      ASSERT_EQ(out[i * 2], last + 1) << "after " << heard << " frames";
      ASSERT_EQ(out[i * 2 + 1], -out[i * 2]);
      last = out[i * 2];
      ++heard;
    }
  }
  producer.join();
  EXPECT_EQ(stream->droppedFrames(), 0u);
}

}  // namespace
}  // namespace engine
