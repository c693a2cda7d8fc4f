// The player when the bytes go wrong: a file that is no video, a reader that
// fails at the start or part-way, and a reader that stalls. Errors arrive
// once as an event naming what went wrong; a stalled reader leaves the
// player unprepared and silent, and stopping or destroying it never waits.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/video/video_player.h"
#include "engine/video/video_session.h"
#include "tests/engine/video/video_test_readers.h"
#include "tests/support/test_data.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestDataPath;
using kemu::test::TestWorld;
using video_test::LimitedFixture;
using video_test::PlayerEvents;
using video_test::ReadGate;
using video_test::StepUntilDecoded;

constexpr auto kWait = std::chrono::seconds(30);

std::shared_ptr<const VideoClip> FileAsClip(const std::string& path, std::string name) {
  VideoClipInfo guess{192, 108, 10, 2, 1};  // what the file would hold, were it a video
  return VideoClip::WithReader([path] { return OpenVideoFileReader(path); }, guess, std::move(name));
}

TEST(VideoPlayerFailureTest, BadBytesRaiseOneErrorNamingWhatWentWrong) {
  struct Case {
    const char* what;
    std::shared_ptr<const VideoClip> clip;
    const char* message;
  };
  const Case cases[] = {
      {"a picture", FileAsClip(TestDataPath("documents/pixel.png"), "pixel"),
       "Cannot play \"pixel\": not a video file we can read"},
      {"no bytes at all", VideoClip::WithReader([] { return nullptr; }, {}, "nada"),
       "Cannot play \"nada\": its bytes cannot be opened"},
      {"failing in the header", LimitedFixture(200), "Cannot play \"paisaje_limitado\": reading failed at byte 200"},
      {"failing part-way", LimitedFixture(12000), "Cannot play \"paisaje_limitado\": reading failed at byte 12000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    auto* player = w.engine().CreateObject("pantalla")->AddComponent<VideoPlayer>();
    PlayerEvents events(*player);
    player->setClip(c.clip);
    player->Play();
    // Part-way, the frames before the failure play on the clock.
    for (int i = 0; i < 200 && events.errors == 0; ++i) {
      player->WaitForDecoder(1, kWait);
      w.Step(0.1);
    }
    EXPECT_EQ(events.errors, 1);
    EXPECT_NE(events.lastError.find(c.message), std::string::npos) << events.lastError;
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(events.loops, 0);
    w.StepFrames(5);
    EXPECT_EQ(events.errors, 1);
  }
}

TEST(VideoPlayerFailureTest, AStalledReaderNeverPreparesAndStopReturnsAtOnce) {
  auto gate = std::make_shared<ReadGate>();
  {
    TestWorld w;
    auto* player = w.engine().CreateObject("pantalla")->AddComponent<VideoPlayer>();
    PlayerEvents events(*player);
    player->setClip(LimitedFixture(0, gate));
    player->Play();
    ASSERT_TRUE(gate->WaitUntilHeld());
    w.StepFor(12.0, 0.5);
    EXPECT_FALSE(player->isPrepared());
    EXPECT_EQ(player->texture(), nullptr);
    EXPECT_EQ(events.prepared + events.errors + events.loops, 0);

    player->Stop();  // the worker is still inside Read
    EXPECT_FALSE(player->isPlaying());
    // Playing again starts a new worker; destroying the player lets go of it too.
    player->Play();
    w.engine().Destroy(&player->gameObject());
    w.Step();
    EXPECT_EQ(events.prepared + events.errors + events.loops, 0);
  }
  EXPECT_GE(VideoSession::LiveWorkers(), 1u);
  gate->Open();
  EXPECT_TRUE(VideoSession::WaitForWorkers(kWait));
}

// The reader stalls after the first part of the clip: the frames decoded
// before it show, then the picture freezes, with no error and no end, until
// the engine itself goes away with the worker still blocked.
TEST(VideoPlayerFailureTest, AReaderStallingMidPlayFreezesThePictureAndShutdownDoesNotWait) {
  auto gate = std::make_shared<ReadGate>();
  std::optional<TestWorld> w(std::in_place);
  auto* player = w->engine().CreateObject("pantalla")->AddComponent<VideoPlayer>();
  PlayerEvents events(*player);
  player->setClip(LimitedFixture(12000, gate));
  player->Play();
  ASSERT_TRUE(StepUntilDecoded(*w, *player, [&] { return player->frame() == 0; }));
  for (int i = 0; i < 100 && !gate->WaitUntilHeld(std::chrono::milliseconds(0)); ++i) {
    player->WaitForDecoder(1, std::chrono::milliseconds(200));
    w->Step(0.1);
  }
  ASSERT_TRUE(gate->WaitUntilHeld());
  w->StepFor(1.0, 0.1);  // shows what was decoded before the stall
  const std::int64_t frozen = player->frame();
  EXPECT_GT(frozen, 0);
  EXPECT_LT(frozen, 19);
  w->StepFor(6.0, 0.1);
  EXPECT_EQ(player->frame(), frozen);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(events.errors + events.loops, 0);

  w.reset();  // the engine and the player go; the worker is still inside Read
  gate->Open();
  EXPECT_TRUE(VideoSession::WaitForWorkers(kWait));
}

}  // namespace
}  // namespace engine
