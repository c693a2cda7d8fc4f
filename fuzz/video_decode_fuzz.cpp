// Bytes in memory read as a clip, as the player's worker reads one: refused
// with the clip's name, or opened with a sane picture size, then a few dozen
// steps of decoding, each picture converted to RGBA and the sound finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/video/video_decoder.h"
#include "engine/video/video_reader.h"
#include "fuzz/fuzz_support.h"

namespace {

// Bounds the work per input. Pictures and sound blocks both count as steps, so a long clip stops
// here without reaching its end.
constexpr int kSteps = 48;

// Needs a decoder whose Open succeeded and whose picture size was checked, because the buffer is
// sized from it.
void Decode(engine::VideoDecoder& decoder) {
  const engine::VideoClipInfo& info = decoder.info();
  // One buffer serves every picture, four bytes a pixel: 640 by 360 takes 921,600 bytes. The cast
  // comes first so the whole product is computed as size_t, not int.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(info.width) * info.height * 4);
  for (int step = 0; step < kSteps; ++step) {
    switch (decoder.Next()) {
      case engine::VideoDecoder::Step::Picture:
        fuzzing::Require(std::isfinite(decoder.pictureTime()), "a picture's time is a number");
        decoder.ConvertPicture(rgba);
        break;
      case engine::VideoDecoder::Step::Sound: {
        const auto sound = decoder.sound();
        // Left and right samples alternate, so an odd count would leave half a frame.
        fuzzing::Require(sound.size() % 2 == 0, "sound comes in stereo frames");
        for (const float s : sound) fuzzing::Require(std::isfinite(s), "every sample is finite");
        fuzzing::Require(decoder.soundTrack() < info.audioTrackCount, "sound comes from a track the clip has");
        break;
      }
      case engine::VideoDecoder::Step::End:
        return;
      case engine::VideoDecoder::Step::Failed:
        // Searching back from position 0 can only match at the start, which makes this a prefix
        // test.
        fuzzing::Require(decoder.error().rfind("\"fuzz\": ", 0) == 0, "a failure names the clip");
        return;
      case engine::VideoDecoder::Step::Cancelled:
        fuzzing::Require(false, "nothing cancels this decoder");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Declared before the decoder, which is built on it, so it is destroyed after the decoder.
  const auto reader = engine::OpenVideoMemoryReader({data, size});
  engine::VideoDecoder decoder(*reader, "fuzz");
  if (!decoder.Open()) {
    fuzzing::Require(decoder.error().rfind("\"fuzz\": ", 0) == 0, "a refusal names the clip");
    return 0;
  }
  const engine::VideoClipInfo& info = decoder.info();
  // These bounds come before Decode, which allocates from width and height.
  fuzzing::Require(info.width >= 1 && info.width <= engine::VideoDecoder::kMaxSide, "a sane width");
  fuzzing::Require(info.height >= 1 && info.height <= engine::VideoDecoder::kMaxSide, "a sane height");
  // Infinity would pass the comparison alone, hence isfinite; zero is accepted.
  fuzzing::Require(std::isfinite(info.frameRate) && info.frameRate >= 0, "a frame rate that is a number");
  fuzzing::Require(std::isfinite(info.length) && info.length >= 0, "a length that is a number");
  Decode(decoder);
  return 0;
}
