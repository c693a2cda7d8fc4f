// Audio sources as state: play, pause keeping the position, stop, and what a
// disabled source reports.

#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestWorld;
using State = AudioSource::State;

TEST(AudioSourceTest, PauseKeepsThePositionAndStopRewinds) {
  TestWorld w;
  auto* source = w.engine().CreateObject("music")->AddComponent<AudioSource>();
  EXPECT_EQ(source->state(), State::Stopped);
  source->Pause();
  source->UnPause();
  EXPECT_EQ(source->state(), State::Stopped) << "only a playing source pauses, only a paused one resumes";

  source->Play();
  w.StepFor(1.0, 0.1);
  EXPECT_NEAR(source->time(), 1.0, 1e-6);
  source->Pause();
  EXPECT_TRUE(source->isPaused());
  EXPECT_FALSE(source->isPlaying());
  w.StepFor(2.0, 0.1);
  EXPECT_NEAR(source->time(), 1.0, 1e-6) << "a paused source keeps its place";
  source->UnPause();
  w.StepFor(0.5, 0.1);
  EXPECT_NEAR(source->time(), 1.5, 1e-6) << "and goes on from it";

  source->gameObject().SetActive(false);
  EXPECT_FALSE(source->isPlaying()) << "an inactive source is not heard";
  w.StepFor(1.0, 0.1);
  source->gameObject().SetActive(true);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 1.5, 1e-6);

  source->Stop();
  EXPECT_EQ(source->state(), State::Stopped);
  EXPECT_EQ(source->time(), 0.0);
  source->Play();
  source->Play();
  EXPECT_EQ(source->time(), 0.0) << "Play starts from the beginning";
}

TEST(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectFirstWakes) {
  TestWorld w;
  GameObject* o = w.engine().CreateObject("ambience");
  o->SetActive(false);
  auto* source = o->AddComponent<AudioSource>();
  source->playOnAwake = true;
  auto* listener = o->AddComponent<AudioListener>();
  EXPECT_EQ(source->state(), State::Stopped);
  o->SetActive(true);
  EXPECT_TRUE(source->isPlaying());
  listener->SetEnabled(false);
  EXPECT_FALSE(listener->enabled());
}

}  // namespace
}  // namespace engine
