// The intro video's steady frames allocate nothing on the main thread: the
// player takes each decoded frame from its recycled ring, copies it into its
// texture and lets the slot go back to the worker; mixing the track's
// streamed voice allocates nothing either. The worker's own allocations
// (FFmpeg's) are on its thread and not counted.

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_stream.h"
#include "engine/video/video_clip.h"
#include "engine/video/video_player.h"
#include "tests/frame/counting_allocator.h"
#include "tests/support/test_world.h"

namespace kemu::test {
namespace {

constexpr auto kWait = std::chrono::seconds(30);

TEST(VideoFrameAllocTest, APlayingFrameAllocatesNothing) {
  TestWorld w;
  w.engine().CreateObject("oido")->AddComponent<engine::AudioListener>();
  auto* player = w.engine().CreateObject("pantalla")->AddComponent<engine::VideoPlayer>();
  player->setClip(engine::LoadVideoClip("KeMuVideo/intro_kemu"));
  player->Play();
  for (int i = 0; i < 1000 && player->frame() < 2; ++i) {
    player->WaitForDecoder(1, kWait);
    w.Step(1.0 / 30);
  }
  ASSERT_EQ(player->frame(), 2);
  for (int k = 3; k < 60; ++k) {
    ASSERT_TRUE(player->WaitForDecoder(1, kWait));
    AllocationCount count;
    w.Step(1.0 / 30);
    count.Stop();
    ASSERT_EQ(player->frame(), k);
    ASSERT_EQ(count.allocations(), 0u) << "frame " << k << count.Where();
  }
}

TEST(VideoFrameAllocTest, MixingAStreamedVoiceAllocatesNothing) {
  TestWorld w;
  w.engine().CreateObject("oido")->AddComponent<engine::AudioListener>();
  engine::AudioMixer& mixer = engine::AudioMixer::Of(w.engine());
  auto stream = std::make_shared<engine::AudioStream>(16 * 1024);
  ASSERT_TRUE(mixer.AddStream(stream));
  stream->SetPlaying(true);
  stream->Write(std::vector<float>(std::size_t{2} * 6 * 1024, 0.1f));
  mixer.RenderForTest(1024);
  AllocationCount count;
  mixer.RenderHereForTest(std::size_t{8} * 1024);  // runs dry part-way
  count.Stop();
  EXPECT_EQ(count.allocations(), 0u) << count.Where();
  EXPECT_GT(stream->underrunFrames(), 0u);
}

}  // namespace
}  // namespace kemu::test
