// Audio sources played by the mixer on the Manual output: the position and
// the end come from the sound rendered, never from the frames stepped.

#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/scene/engine.h"
#include "tests/engine/audio/audio_test_clips.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;
using State = AudioSource::State;
// The seconds one 1024-frame buffer lasts. Times below are given in multiples of it, so that they
// fall on whole buffers.
constexpr double kBuffer = 1024.0 / kMixerSampleRate;

// There is no listener here: positions move without one, and the tests that check samples add
// their own.
struct AudioSourceTest : ::testing::Test {
  TestWorld w;
  AudioSource* source = w.engine().CreateObject("music")->AddComponent<AudioSource>();
  void Render(double seconds) { w.RenderAudio(seconds); }
};

TEST_F(AudioSourceTest, PauseKeepsThePositionAndStopRewinds) {
  source->SetClip(test_clips::Constant(kMixerSampleRate * 2));
  EXPECT_EQ(source->state(), State::Stopped);
  // Neither call may have an effect on a stopped source. If Pause did, UnPause would start the
  // sound.
  source->Pause();
  source->UnPause();
  EXPECT_EQ(source->state(), State::Stopped) << "only a playing source pauses, only a paused one resumes";

  source->Play();
  // Steps the frames for a second without rendering any sound.
  w.StepFor(1.0);
  EXPECT_EQ(source->time(), 0.0) << "frames alone move no sound";
  Render(10 * kBuffer);
  EXPECT_NEAR(source->time(), 10 * kBuffer, 1e-9);
  source->Pause();
  EXPECT_TRUE(source->isPaused());
  EXPECT_FALSE(source->isPlaying());
  Render(20 * kBuffer);
  EXPECT_NEAR(source->time(), 10 * kBuffer, 1e-9) << "a paused source keeps its place";
  source->UnPause();
  Render(5 * kBuffer);
  EXPECT_NEAR(source->time(), 15 * kBuffer, 1e-9) << "and goes on from it";

  source->gameObject().SetActive(false);
  EXPECT_FALSE(source->isPlaying()) << "an inactive source is not heard";
  // Rendered while the object is inactive, so the unchanged time below shows that the source
  // really stood still.
  Render(5 * kBuffer);
  source->gameObject().SetActive(true);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 15 * kBuffer, 1e-9) << "nor does it move";

  // Set and read back with no render between, so the new position can't depend on the mixer having
  // run.
  source->SetTime(1.5);
  EXPECT_EQ(source->time(), 1.5) << "the new place reads at once";
  Render(kBuffer);
  EXPECT_NEAR(source->time(), 1.5 + kBuffer, 1e-9);
  // The clip lasts two seconds, so 99 ends up at 2.0.
  source->SetTime(99);
  EXPECT_EQ(source->time(), 2.0) << "clamped to the clip";

  source->Stop();
  EXPECT_EQ(source->state(), State::Stopped);
  EXPECT_EQ(source->time(), 0.0);
  Render(kBuffer);
  // The render after Stop shows that a stopped source doesn't move from the start.
  EXPECT_EQ(source->time(), 0.0);
}

TEST_F(AudioSourceTest, PitchIsThePlaybackRate) {
  struct Case {
    float pitch;
    // The half-second clip's length divided by the pitch: 0.5 / 2 = 0.25 seconds, 0.5 / 0.5 = 1
    // second.
    double endsAfter;
  };
  for (const Case& c : {Case{1, 0.5}, Case{2, 0.25}, Case{0.5, 1.0}}) {
    SCOPED_TRACE(c.pitch);
    source->SetClip(test_clips::Constant(kMixerSampleRate / 2));
    source->SetPitch(c.pitch);
    source->Play();
    // Stops two buffers short of the expected end, where the source must still play. The three
    // buffers that follow carry it one past the end, which leaves room for an end that falls
    // inside a buffer.
    Render(c.endsAfter - 2 * kBuffer);
    EXPECT_TRUE(source->isPlaying());
    Render(3 * kBuffer);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->state(), State::Stopped) << "a clip that ends stops its source";
    EXPECT_EQ(source->time(), 0.0);
  }
  source->SetPitch(0);
  source->Play();
  // Twice the clip's length at normal speed, so a source that moved at all would have ended or
  // left 0.
  Render(1.0);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0) << "pitch 0 stands still";
}

TEST_F(AudioSourceTest, LoopingWrapsWithoutEnding) {
  source->gameObject().AddComponent<AudioListener>();
  // Fewer frames than a buffer holds, so the wrap falls inside the first one. Frame i of the ramp
  // has the value i x 0.001, which tells the frames apart.
  constexpr std::size_t kFrames = 1000;
  source->SetClip(test_clips::Ramp(kFrames, 0.001f));
  source->SetLoop(true);
  source->Play();
  std::span<const float> out = AudioMixer::Of(w.engine()).RenderForTest(1024);
  ASSERT_EQ(out.size(), 2048u);
  EXPECT_FLOAT_EQ(out[2 * 999], 0.999f);
  EXPECT_FLOAT_EQ(out[2 * 1000], 0.0f) << "the frame after the last is the first";
  // Frame 1023 of the buffer is frame 23 of the second pass, read here on the right channel.
  EXPECT_FLOAT_EQ(out[2 * 1023 + 1], 0.023f);
  Render(4 * kBuffer);
  EXPECT_TRUE(source->isPlaying());
  // One buffer above and four here make 5120 frames. Five full passes of 1000 leave the position
  // at frame 120.
  EXPECT_NEAR(source->time(), static_cast<double>((5 * 1024) % kFrames) / kMixerSampleRate, 1e-9);
}

TEST_F(AudioSourceTest, AClipEndsInTheBufferThatHoldsItsLastFrame) {
  source->gameObject().AddComponent<AudioListener>();
  AudioMixer& mixer = AudioMixer::Of(w.engine());
  struct Case {
    std::size_t frames;
    int playingBuffers;  // buffers after which it still plays
  };
  // 3073 frames leave a single frame for a fourth buffer. 3072 fill three buffers exactly and must
  // end in the third, not in an empty one after it. Ten frames end in the very first.
  for (const Case& c : {Case{3 * 1024 + 1, 3}, Case{3 * 1024, 2}, Case{10, 0}}) {
    SCOPED_TRACE(c.frames);
    source->SetClip(test_clips::Constant(c.frames));
    source->Play();
    for (int i = 0; i < c.playingBuffers; ++i) mixer.RenderForTest(1024);
    EXPECT_TRUE(source->isPlaying());
    std::span<const float> last = mixer.RenderForTest(1024);
    EXPECT_FALSE(source->isPlaying());
    // The clip's frames that fall in its last buffer: 3073 - 3072 = 1, 3072 - 2048 = 1024, and 10
    // - 0 = 10.
    const std::size_t inLast = c.frames - static_cast<std::size_t>(c.playingBuffers) * 1024;
    EXPECT_FLOAT_EQ(last[2 * (inLast - 1)], 0.5f) << "the last frame is heard";
    // When the clip fills the buffer there is no frame after its last, and the index would lie
    // past the end of the span.
    if (inLast < 1024) {
      EXPECT_FLOAT_EQ(last[2 * inLast], 0.0f) << "and nothing after it";
    }
  }
}

TEST_F(AudioSourceTest, OnlyAnEnabledListenerOnAnActiveObjectHearsTheMix) {
  AudioMixer& mixer = AudioMixer::Of(w.engine());
  source->SetClip(test_clips::Constant(kMixerSampleRate));
  source->SetVolume(0.5f);
  source->SetLoop(true);
  source->Play();
  EXPECT_FLOAT_EQ(mixer.RenderForTest(1024)[0], 0.0f) << "no listener";
  EXPECT_NEAR(source->time(), kBuffer, 1e-9) << "the source still moves";

  GameObject* ears = w.engine().CreateObject("camera");
  auto* listener = ears->AddComponent<AudioListener>();
  // The clip's 0.5 times the volume of 0.5.
  EXPECT_FLOAT_EQ(mixer.RenderForTest(1024)[0], 0.25f) << "the clip at its volume";
  listener->SetEnabled(false);
  EXPECT_FLOAT_EQ(mixer.RenderForTest(1024)[0], 0.0f);
  listener->SetEnabled(true);
  ears->SetActive(false);
  EXPECT_FLOAT_EQ(mixer.RenderForTest(1024)[0], 0.0f) << "an inactive object's listener hears nothing";
  ears->SetActive(true);
  EXPECT_FLOAT_EQ(mixer.RenderForTest(1024)[0], 0.25f);
  // Removed at once, without a step, so the very next buffer must already be silent.
  w.engine().DestroyImmediate(ears);
  EXPECT_FLOAT_EQ(mixer.RenderForTest(1024)[0], 0.0f);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectFirstWakes) {
  GameObject* o = w.engine().CreateObject("ambience");
  // Made inactive before the source is added, so the flag and the clip are both in place when it
  // first wakes.
  o->SetActive(false);
  auto* ambience = o->AddComponent<AudioSource>();
  ambience->playOnAwake = true;
  ambience->SetClip(test_clips::Constant(kMixerSampleRate));
  EXPECT_EQ(ambience->state(), State::Stopped);
  o->SetActive(true);
  EXPECT_TRUE(ambience->isPlaying());
  Render(kBuffer);
  EXPECT_NEAR(ambience->time(), kBuffer, 1e-9);
}

TEST_F(AudioSourceTest, RendersOnTheCallingThreadToo) {
  source->SetClip(test_clips::Constant(kMixerSampleRate));
  source->Play();
  AudioMixer& mixer = AudioMixer::Of(w.engine());
  // Renders without handing the work to the mixer's thread. The position and the frame count must
  // move just as they do there: one buffer, 1024 frames.
  mixer.RenderHereForTest(1024);
  EXPECT_NEAR(source->time(), kBuffer, 1e-9);
  EXPECT_EQ(mixer.framesRendered(), 1024u);
}

}  // namespace
}  // namespace engine
