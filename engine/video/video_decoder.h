#pragma once
// FFmpeg behind one class: the container read through a VideoReader, the
// picture decoded and converted to RGBA, the sound decoded and resampled to
// the mixer's rate in stereo. Used on one thread at a time (the player's
// worker, the probe, the fuzz target); FFmpeg's headers stay in the source.
//
// `cancel`, when given, is polled through FFmpeg's interrupt callback and
// before every read, so a session asked to stop leaves at the next chance;
// a read already blocked in the reader is not interrupted.

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/video/video_clip.h"
#include "engine/video/video_reader.h"

namespace engine {

class VideoDecoder {
 public:
  // What Next found.
  enum class Step { Picture, Sound, End, Failed, Cancelled };

  // Sides above this are refused: nothing we play is larger, and a hostile
  // header must not make the player reserve gigabytes.
  static constexpr int kMaxSide = 2048;

  VideoDecoder(VideoReader& reader, std::string_view name, const std::atomic<bool>* cancel = nullptr);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // Opens the container and the decoders of its first video stream and of
  // every sound track; false with error() set when it cannot.
  bool Open();
  const VideoClipInfo& info() const;
  // Why the last call failed: names the clip and what is wrong.
  const std::string& error() const;

  // Decodes up to the next picture or piece of sound, or the end.
  Step Next();
  // Of the last Picture: its presentation time (seconds from the clip's start).
  double pictureTime() const;
  // Converts the last Picture to RGBA at info()'s size, rows bottom-up, into
  // `rgba` (width * height * 4 bytes).
  bool ConvertPicture(std::span<std::uint8_t> rgba);
  // Of the last Sound: which track (0-based among the clip's sound tracks)
  // and its samples, stereo at the mixer's rate (valid until the next call).
  std::uint16_t soundTrack() const;
  std::span<const float> sound() const;

  // Back to the clip's start, for a loop; false with error() set when the
  // container cannot seek.
  bool Rewind();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
