#pragma once
// A voice fed while it plays: a producer thread (a video's decoder) writes
// stereo frames at the mixer's rate, and the mixer reads them as it mixes.
// Neither side waits for the other: the frames pass through a fixed ring
// with one writer and one reader. When the mixer finds the ring empty it
// plays silence and counts the frames it missed; when the writer finds it
// full, what does not fit is dropped and counted (nobody is listening fast
// enough: a paused stream, or a test that renders no sound).
//
// The ring is made with the stream, so mixing it allocates nothing. The
// stream knows nothing of the mixer; AudioMixer::AddStream makes it heard.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class AudioStream {
 public:
  // Room for `capacityFrames` stereo frames (at least one).
  explicit AudioStream(std::size_t capacityFrames);
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // --- producer thread -------------------------------------------------------
  // Appends interleaved stereo samples (an even count); returns the frames
  // that fit, the rest counted as dropped.
  std::size_t Write(std::span<const float> stereo);
  // Frames that would fit now.
  std::size_t freeFrames() const;
  // Nothing more will come: running dry from now on is the end, not an underrun.
  void Finish() { finished_.store(true, std::memory_order_release); }

  // --- mixer thread ----------------------------------------------------------
  // Writes `frames` stereo frames at the stream's volume into `out` (2 *
  // frames samples, overwritten). Paused, it writes silence and keeps its
  // frames; playing, missing frames are silence and count as an underrun
  // (unless the producer has finished).
  void Render(std::span<float> out, std::size_t frames);

  // --- any thread ------------------------------------------------------------
  void SetVolume(float volume);  // kept within 0..1
  float volume() const { return volume_.load(std::memory_order_relaxed); }
  void SetPlaying(bool playing) { playing_.store(playing, std::memory_order_release); }
  bool playing() const { return playing_.load(std::memory_order_acquire); }
  std::size_t capacityFrames() const { return capacity_; }
  std::size_t queuedFrames() const;
  std::uint64_t framesPlayed() const { return played_.load(std::memory_order_relaxed); }
  std::uint64_t underrunFrames() const { return underruns_.load(std::memory_order_relaxed); }
  std::uint64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  std::size_t capacity_;
  std::vector<float> ring_;                // 2 * capacity_ samples
  std::atomic<std::uint64_t> written_{0};  // frames ever written (the writer's index)
  std::atomic<std::uint64_t> read_{0};     // frames ever read (the reader's index)
  std::atomic<bool> finished_{false};
  std::atomic<float> volume_{1.0f};
  std::atomic<bool> playing_{false};
  std::atomic<std::uint64_t> played_{0};
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace engine
