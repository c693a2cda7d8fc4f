// Probing clips: the intro sample through the resources folder and the 16:9
// fixture from its file; files that hold no video are refused with a message
// naming them.

#include "engine/video/video_clip.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "tests/engine/video/video_test_readers.h"
#include "tests/support/test_data.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

using kemu::test::TestDataPath;
using kemu::test::TestWorld;

// The clip is loaded through a function, not stored, so that loading happens inside the loop,
// under the trace that names its case.
struct ProbeCase {
  const char* what;
  std::function<std::shared_ptr<const VideoClip>()> load;
  const char* name;
  std::uint32_t width, height;
  // Frames per second and seconds: the fixture's 10 and 2.0 make 20 frames.
  double frameRate, length;
};

TEST(VideoClipTest, ProbesTheSampleAndTheFixture) {
  TestWorld w;
  const ProbeCase cases[] = {
      {"the intro sample", [] { return LoadVideoClip("KeMuVideo/intro_kemu"); }, "intro_kemu", 270, 480, 30, 4.0},
      {"the 16:9 fixture", [] { return VideoClip::FromFile(video_test::FixturePath()); }, "paisaje_16x9", 192, 108, 10,
       2.0},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto clip = c.load();
    // An assertion rather than an expectation, since the lines below dereference the clip; a
    // failure ends the whole test, later cases included.
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), c.name);
    EXPECT_EQ(clip->width(), c.width);
    EXPECT_EQ(clip->height(), c.height);
    EXPECT_DOUBLE_EQ(clip->frameRate(), c.frameRate);
    // The tolerance is half a frame at the fixture's 10 frames per second.
    EXPECT_NEAR(clip->length(), c.length, 0.05);
    EXPECT_EQ(clip->audioTrackCount(), 1);
    // A reader of its own for each play, from the start.
    const auto reader = clip->OpenReader();
    ASSERT_NE(reader, nullptr);
    std::uint8_t head[8] = {};
    EXPECT_EQ(reader->Read(head), 8);
    // An MP4 file opens with a four-byte box size followed by the box type, so the type sits at
    // bytes 4 to 7. The length is passed because head has no terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(head + 4), 4), "ftyp");
  }
}

TEST(VideoClipTest, RefusesWhatHoldsNoVideo) {
  TestWorld w;
  struct Case {
    const char* what;
    std::function<std::shared_ptr<const VideoClip>()> load;
    const char* logged;
  };
  const Case cases[] = {
      {"a picture", [] { return VideoClip::FromFile(TestDataPath("documents/pixel.png")); }, "not a video file"},
      {"an Ogg sound", [] { return VideoClip::FromFile(TestDataPath("audio/tono_estereo.ogg")); }, "not a video file"},
      {"an MP4 of sound only", [] { return VideoClip::FromFile(TestDataPath("video/solo_sonido.mp4")); },
       "holds no video stream"},
      {"a text", [] { return VideoClip::FromFile(TestDataPath("documents/fixture.json")); }, "not a video file"},
      {"no file", [] { return VideoClip::FromFile(TestDataPath("video/nada.mp4")); }, "Cannot open"},
      {"no resource", [] { return LoadVideoClip("KeMuVideo/nada"); }, "no video at \"KeMuVideo/nada\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh capture for each case, made before the load, keeps one case's errors out of the next
    // one's count.
    LogCapture log;
    EXPECT_EQ(c.load(), nullptr);
    // Exactly one error: a silent refusal fails here as much as a repeated report. On failure the
    // first captured line is printed, if there is one.
    EXPECT_EQ(log.count(LogLevel::Error, c.logged), 1) << (log.lines().empty() ? "" : log.lines()[0].text);
  }
}

}  // namespace
}  // namespace engine
