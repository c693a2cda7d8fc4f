#pragma once
// One decode of a clip on a worker thread of its own. The worker opens the
// clip's reader, decodes the picture into a small ring of RGBA frames made
// once (so the frames are recycled, never allocated while playing) and feeds
// the sound to the tracks' streams; the main thread takes the frames in
// order. The worker holds the session through a shared pointer and the
// thread is detached: Abandon only asks it to leave, so whoever owns the
// session lets go at once even while a read blocks, and the last holder to
// let go frees it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/video/video_clip.h"

namespace engine {

class AudioStream;

struct VideoFrame {
  std::vector<std::uint8_t> rgba;  // width * height * 4, rows bottom-up
  std::int64_t index = 0;          // within its loop
  double time = 0;                 // seconds from the clip's start
  double presentAt = 0;            // seconds from the start of playing, earlier loops included
  std::int64_t loop = 0;           // how many times the clip had ended before this frame
};

struct VideoSessionSettings {
  bool loop = false;
  // By sound track: where its sound goes; null (or missing) is not played.
  std::vector<std::shared_ptr<AudioStream>> tracks;
};

class VideoSession {
 public:
  // Frames decoded ahead of the one shown.
  static constexpr std::size_t kQueueFrames = 4;

  // Starts a worker on `clip`.
  static std::shared_ptr<VideoSession> Start(std::shared_ptr<const VideoClip> clip, VideoSessionSettings settings);
  VideoSession(std::shared_ptr<const VideoClip> clip, VideoSessionSettings settings);
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;

  // --- main thread (none of these waits for the worker) --------------------
  // Asks the worker to leave at its next chance.
  void Abandon();
  // The container is open: `info` is what it holds.
  bool Opened(VideoClipInfo& info);
  // The worker stopped on a failure; `message` names it.
  bool Failed(std::string& message);
  // The i-th frame waiting, in order; null when there are not that many.
  // It stays put until PopFront.
  const VideoFrame* Front(std::size_t i = 0);
  void PopFront();
  std::size_t queued();
  // Every frame of a clip that does not loop is queued; `endAt` is when the
  // last one's time is over, seconds from the start of playing.
  bool Finished(double& endAt);
  // Blocks until `frames` frames wait (at most kQueueFrames), the worker has
  // finished or failed, or `within` has passed; true unless it timed out.
  // For tests and tools that step a manual clock.
  bool WaitForFrames(std::size_t frames, std::chrono::milliseconds within);

  // Workers not yet gone, of every session; and a wait for them all to go,
  // for a test that released a stalled reader and wants a clean shutdown.
  static std::size_t LiveWorkers();
  static bool WaitForWorkers(std::chrono::milliseconds within);

 private:
  void Run();
  void Decode(VideoReader& reader);
  VideoFrame* WaitForSlot();
  void Push();
  void Fail(std::string message);
  bool cancelled() const { return cancel_.load(std::memory_order_acquire); }

  const std::shared_ptr<const VideoClip> clip_;
  const VideoSessionSettings settings_;
  std::atomic<bool> cancel_{false};

  std::mutex mutex_;  // held only to move the indices and flags below, never while reading or decoding
  std::condition_variable slotFreed_;
  std::condition_variable news_;   // a frame queued, or the worker finished or failed
  std::vector<VideoFrame> slots_;  // made by the worker before `opened_`
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool opened_ = false;
  VideoClipInfo info_;
  bool failed_ = false;
  std::string error_;
  bool finished_ = false;
  double endAt_ = 0;
};

}  // namespace engine
