// The player on the real decoder with a manual clock: frames follow the
// unscaled clock one by one, late ones drop, the end (or each loop) is
// reported once, the picture lands upright in the texture, and the sound
// reaches the mixer through the track's streamed voice.

#include "engine/video/video_player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_stream.h"
#include "engine/render/texture_memory.h"
#include "engine/video/video_session.h"
#include "tests/engine/video/video_test_readers.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;
using video_test::PlayerEvents;
using video_test::StepUntilDecoded;

constexpr auto kWait = std::chrono::seconds(30);

// A world with one player; tests of a table make one per case.
struct Screen {
  TestWorld w;
  VideoPlayer* player = w.engine().CreateObject("pantalla")->AddComponent<VideoPlayer>();
  PlayerEvents events{*player};

  // Plays `clip` until its first frame shows.
  void PlayUntilFirstFrame(std::shared_ptr<const VideoClip> clip) {
    ASSERT_NE(clip, nullptr);
    player->setClip(std::move(clip));
    player->Play();
    ASSERT_TRUE(StepUntilDecoded(w, *player, [&] { return player->frame() == 0 || events.errors > 0; }));
    ASSERT_EQ(events.errors, 0) << events.lastError;
  }
  // Waits until the next frame is decoded, then moves the clock by `dt`.
  void StepDecoded(double dt, std::size_t ahead = 1) {
    ASSERT_TRUE(player->WaitForDecoder(ahead, kWait));
    w.Step(dt);
  }
};

struct VideoPlayerTest : ::testing::Test, Screen {};

TEST_F(VideoPlayerTest, FramesFollowTheClockToTheEnd) {
  player->playOnAwake = false;
  PlayUntilFirstFrame(VideoClip::FromFile(video_test::FixturePath()));
  EXPECT_TRUE(player->isPrepared());
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(events.prepared, 1);
  EXPECT_EQ(player->width(), 192u);
  EXPECT_EQ(player->height(), 108u);
  EXPECT_DOUBLE_EQ(player->time(), 0.0);
  for (int k = 1; k < 20; ++k) {
    StepDecoded(0.1);
    ASSERT_EQ(player->frame(), k);
    ASSERT_NEAR(player->time(), k * 0.1, 1e-6);
  }
  EXPECT_EQ(events.loops, 0);
  ASSERT_TRUE(player->WaitForDecoder(1, kWait));  // the end of the clip is decoded
  w.Step(0.05);                                   // the last frame's time is not over yet
  EXPECT_TRUE(player->isPlaying());
  w.Step(0.05);
  EXPECT_EQ(events.loops, 1);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(player->frame(), 19);
  EXPECT_EQ(player->droppedFrameCount(), 0);
  w.StepFrames(5);
  EXPECT_EQ(events.loops, 1);
}

TEST_F(VideoPlayerTest, ThePictureLandsUprightInTheTexture) {
  PlayUntilFirstFrame(VideoClip::FromFile(video_test::FixturePath()));
  const auto texture = player->texture();
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->width(), 192);
  ASSERT_EQ(texture->height(), 108);
  // The red ball of the first frame is centred 32 rows from the picture's
  // top, x 22: row 75 counted from the bottom, as textures count rows.
  const Color32 ball = texture->GetPixel32(22, 75);
  EXPECT_GT(ball.r, 200);
  EXPECT_LT(ball.g, 130);
  const Color32 mirrored = texture->GetPixel32(22, 32);
  EXPECT_LT(mirrored.r, 150);
  EXPECT_EQ(ball.a, 255);
}

// The clock jumps three frames' time at once, with the frames decoded ahead.
TEST(VideoPlayerDropTest, ALateFrameIsDroppedOnlyWithSkipOnDrop) {
  struct Case {
    bool skipOnDrop;
    std::int64_t frameAfterJump;
    std::int64_t dropped;
  };
  for (const Case c : {Case{true, 5, 2}, Case{false, 3, 0}}) {
    SCOPED_TRACE(c.skipOnDrop ? "skipOnDrop" : "no skipOnDrop");
    Screen s;
    s.player->skipOnDrop = c.skipOnDrop;
    s.PlayUntilFirstFrame(VideoClip::FromFile(video_test::FixturePath()));
    s.StepDecoded(0.1);
    s.StepDecoded(0.1);
    ASSERT_EQ(s.player->frame(), 2);
    s.StepDecoded(0.3, VideoSession::kQueueFrames);
    EXPECT_EQ(s.player->frame(), c.frameAfterJump);
    EXPECT_EQ(s.player->droppedFrameCount(), c.dropped);
    // Kept, the late frames follow one per engine frame until they catch up.
    s.StepDecoded(0);
    s.StepDecoded(0);
    EXPECT_EQ(s.player->frame(), 5);
    s.StepDecoded(0);
    EXPECT_EQ(s.player->frame(), 5);
  }
}

TEST_F(VideoPlayerTest, ALoopingClipReportsEachLoopAndStartsOver) {
  player->isLooping = true;
  PlayUntilFirstFrame(VideoClip::FromFile(video_test::FixturePath()));
  for (int k = 1; k < 20; ++k) StepDecoded(0.1);
  ASSERT_EQ(player->frame(), 19);
  StepDecoded(0.1);
  EXPECT_EQ(events.loops, 1);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(player->frame(), 0);
  EXPECT_DOUBLE_EQ(player->time(), 0.0);
  StepDecoded(0.1);
  EXPECT_EQ(player->frame(), 1);
  EXPECT_EQ(events.loops, 1);
}

TEST_F(VideoPlayerTest, TheSampleSoundsThroughItsStreamedVoice) {
  w.engine().CreateObject("oido")->AddComponent<AudioListener>();
  const std::int64_t before = TextureMemory::LiveBytes();
  auto clip = LoadVideoClip("KeMuVideo/intro_kemu");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(player->audioTrackCount(), 0);
  PlayUntilFirstFrame(clip);
  EXPECT_EQ(player->audioTrackCount(), 1);
  EXPECT_EQ(player->width(), 270u);
  EXPECT_EQ(player->height(), 480u);
  EXPECT_EQ(TextureMemory::LiveBytes() - before, 270 * 480 * 4);

  const auto stream = player->audioStream(0);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->playing());
  player->SetDirectAudioVolume(0, 0.8f);
  EXPECT_FLOAT_EQ(player->GetDirectAudioVolume(0), 0.8f);
  EXPECT_FLOAT_EQ(stream->volume(), 0.8f);
  // Play on until a tenth of a second of sound is decoded, then hear it.
  for (int i = 0; i < 60 && stream->queuedFrames() < kMixerSampleRate / 10; ++i) StepDecoded(1.0 / 30);
  ASSERT_GE(stream->queuedFrames(), static_cast<std::size_t>(kMixerSampleRate / 10));
  const std::span<const float> out = AudioMixer::Of(w.engine()).RenderForTest(4096);
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  EXPECT_GT(peak, 0.05f);
  EXPECT_LE(peak, 0.8f);

  player->Stop();
  EXPECT_EQ(player->texture(), nullptr);
  EXPECT_EQ(player->audioStream(0), nullptr);
  EXPECT_FALSE(stream->playing());
  EXPECT_EQ(TextureMemory::LiveBytes(), before);
}

TEST_F(VideoPlayerTest, WithoutDirectAudioOrWithTheTrackOffNoVoiceIsMade) {
  player->audioOutputMode = VideoAudioOutputMode::None;
  PlayUntilFirstFrame(VideoClip::FromFile(video_test::FixturePath()));
  EXPECT_EQ(player->audioStream(0), nullptr);
  player->Stop();
  player->audioOutputMode = VideoAudioOutputMode::Direct;
  player->EnableAudioTrack(0, false);
  PlayUntilFirstFrame(VideoClip::FromFile(video_test::FixturePath()));
  EXPECT_EQ(player->audioStream(0), nullptr);
}

TEST(VideoPlayerStartTest, PlayOnAwakePlaysFromTheFirstFrameAndPrepareAloneWaits) {
  {
    Screen s;
    s.player->setClip(VideoClip::FromFile(video_test::FixturePath()));
    ASSERT_TRUE(StepUntilDecoded(s.w, *s.player, [&] { return s.player->frame() == 0; }));
    EXPECT_TRUE(s.player->isPlaying());
  }
  Screen s;
  s.player->playOnAwake = false;
  s.player->setClip(VideoClip::FromFile(video_test::FixturePath()));
  s.w.StepFrames(3);
  EXPECT_FALSE(s.player->isPrepared());
  s.player->Prepare();
  ASSERT_TRUE(StepUntilDecoded(s.w, *s.player, [&] { return s.player->isPrepared(); }));
  EXPECT_EQ(s.events.prepared, 1);
  s.w.StepFrames(3, 0.1);
  EXPECT_FALSE(s.player->isPlaying());
  EXPECT_EQ(s.player->frame(), -1);
  s.player->Play();
  s.w.Step(0.1);
  EXPECT_EQ(s.player->frame(), 0);
  EXPECT_EQ(s.events.prepared, 1);
}

}  // namespace
}  // namespace engine
