/*
 * Fills a bounded ring of frames on a detached worker while the main thread reads it through Front
 * and PopFront. The worker writes a frame outside the lock, into the slot just past the queued
 * ones, which the reader cannot reach until Push counts it. mutex_ guards the indices and state
 * flags, and the two condition variables wake the worker for a free slot and waiting callers for
 * news. A session ends finished, failed or cancelled.
 */
#include "engine/video/video_session.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "engine/audio/audio_stream.h"
#include "engine/video/video_decoder.h"

namespace engine {
namespace {

// Counts the workers still running. Never destroyed: a worker left blocked
// in a read when the program ends may still reach it.
struct WorkerCount {
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t live = 0;
};

WorkerCount& Workers() {
  static auto* count = new WorkerCount;
  return *count;
}

}  // namespace

VideoSession::VideoSession(std::shared_ptr<const VideoClip> clip, VideoSessionSettings settings)
    : clip_(std::move(clip)), settings_(std::move(settings)) {}

std::shared_ptr<VideoSession> VideoSession::Start(std::shared_ptr<const VideoClip> clip,
                                                  VideoSessionSettings settings) {
  auto session = std::make_shared<VideoSession>(std::move(clip), std::move(settings));
  WorkerCount& workers = Workers();
  {
    // Counted before the thread exists, so a WaitForWorkers right after Start cannot see zero too
    // early.
    std::lock_guard lock(workers.mutex);
    ++workers.live;
  }
  try {
    std::thread([held = session]() mutable {
      held->Run();
      // Released before the count drops, so whoever sees zero knows that no worker still holds a
      // session.
      held.reset();  // the session may go here, on the worker, when nobody else holds it
      WorkerCount& w = Workers();
      std::lock_guard lock(w.mutex);
      --w.live;
      w.changed.notify_all();
    }).detach();
  } catch (const std::system_error& e) {
    {
      std::lock_guard lock(workers.mutex);
      --workers.live;
    }
    // The session is still returned, already failed, so the caller learns of it through Failed
    // like any other failure.
    session->Fail("\"" + session->clip_->name() + "\": no thread to decode it on (" + e.what() + ")");
  }
  return session;
}

std::size_t VideoSession::LiveWorkers() {
  WorkerCount& w = Workers();
  std::lock_guard lock(w.mutex);
  return w.live;
}

bool VideoSession::WaitForWorkers(std::chrono::milliseconds within) {
  WorkerCount& w = Workers();
  std::unique_lock lock(w.mutex);
  return w.changed.wait_for(lock, within, [&] { return w.live == 0; });
}

void VideoSession::Abandon() {
  cancel_.store(true, std::memory_order_release);
  // Taken so that a worker about to wait for a slot sees the flag first.
  { std::lock_guard lock(mutex_); }
  slotFreed_.notify_all();
  news_.notify_all();
}

bool VideoSession::Opened(VideoClipInfo& info) {
  std::lock_guard lock(mutex_);
  if (opened_) info = info_;
  return opened_;
}

bool VideoSession::Failed(std::string& message) {
  std::lock_guard lock(mutex_);
  if (failed_) message = error_;
  return failed_;
}

// With head_ 3 and four slots, Front(2) is slot (3 + 2) % 4 = 1. Before the container opens count_
// is 0, so the empty ring is never indexed.
const VideoFrame* VideoSession::Front(std::size_t i) {
  std::lock_guard lock(mutex_);
  if (i >= count_) return nullptr;
  return &slots_[(head_ + i) % slots_.size()];
}

void VideoSession::PopFront() {
  {
    std::lock_guard lock(mutex_);
    if (count_ == 0) return;
    head_ = (head_ + 1) % slots_.size();
    --count_;
  }
  slotFreed_.notify_one();
}

std::size_t VideoSession::queued() {
  std::lock_guard lock(mutex_);
  return count_;
}

bool VideoSession::Finished(double& endAt) {
  std::lock_guard lock(mutex_);
  if (finished_) endAt = endAt_;
  return finished_;
}

bool VideoSession::WaitForFrames(std::size_t frames, std::chrono::milliseconds within) {
  std::unique_lock lock(mutex_);
  // More than the ring holds can never be queued, so a larger request would wait in vain.
  const std::size_t wanted = std::min(frames, kQueueFrames);
  return news_.wait_for(lock, within, [&] { return count_ >= wanted || failed_ || finished_ || cancelled(); });
}

void VideoSession::Fail(std::string message) {
  {
    std::lock_guard lock(mutex_);
    // The first failure is the one kept.
    if (failed_) return;
    failed_ = true;
    error_ = std::move(message);
  }
  news_.notify_all();
}

void VideoSession::Run() {
  std::unique_ptr<VideoReader> reader = clip_->OpenReader();
  // Opening may have taken long, and the session may have been abandoned meanwhile.
  if (cancelled()) return;
  if (!reader) return Fail("\"" + clip_->name() + "\": its bytes cannot be opened");
  Decode(*reader);
  // Done however decoding ended, since nothing more will be written to these streams.
  for (const auto& stream : settings_.tracks)
    if (stream) stream->Finish();
}

// Hands out the first free slot without counting it: with head_ 2 and count_ 3 of four, slot (2 +
// 3) % 4 = 1. If no Push follows, the next call returns the same slot. Null means cancelled.
VideoFrame* VideoSession::WaitForSlot() {
  std::unique_lock lock(mutex_);
  slotFreed_.wait(lock, [&] { return cancelled() || count_ < slots_.size(); });
  if (cancelled()) return nullptr;
  return &slots_[(head_ + count_) % slots_.size()];
}

// Makes the slot from WaitForSlot visible to the main thread, so its fields must all be written
// before this.
void VideoSession::Push() {
  {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  news_.notify_all();
}

void VideoSession::Decode(VideoReader& reader) {
  VideoDecoder decoder(reader, clip_->name(), &cancel_);
  if (!decoder.Open()) {
    if (!cancelled()) Fail(decoder.error());
    return;
  }
  const VideoClipInfo info = decoder.info();
  // The buffers are allocated outside the lock and then published together with info_ and opened_,
  // so the main thread never sees one without the others.
  std::vector<VideoFrame> slots(kQueueFrames);
  for (VideoFrame& f : slots) f.rgba.resize(static_cast<std::size_t>(info.width) * info.height * 4);
  {
    std::lock_guard lock(mutex_);
    slots_ = std::move(slots);
    info_ = info;
    opened_ = true;
  }
  const double frameTime = info.frameRate > 0 ? 1.0 / info.frameRate : 0.0;
  double loopStart = 0;  // presentAt of the current loop's time 0
  double loopEnd = 0;    // where the current loop's last frame ends, within it
  std::int64_t loop = 0;
  std::int64_t index = 0;
  for (;;) {
    switch (decoder.Next()) {
      case VideoDecoder::Step::Picture: {
        VideoFrame* slot = WaitForSlot();
        if (slot == nullptr) return;
        // A picture that cannot be converted (a damaged stream) is passed over.
        if (!decoder.ConvertPicture(slot->rgba)) break;
        slot->index = index++;
        slot->time = decoder.pictureTime();
        slot->presentAt = loopStart + slot->time;
        slot->loop = loop;
        // The last picture lasts one frame time: at 25 frames a second, a picture at 9.96 puts the
        // end at 10.0. The maximum keeps an earlier time from pulling it back.
        loopEnd = std::max(loopEnd, slot->time + frameTime);
        Push();
        break;
      }
      case VideoDecoder::Step::Sound: {
        const std::uint16_t track = decoder.soundTrack();
        if (track < settings_.tracks.size() && settings_.tracks[track]) settings_.tracks[track]->Write(decoder.sound());
        break;
      }
      case VideoDecoder::Step::End:
        // A clip with no picture at all would loop for ever without showing anything.
        if (settings_.loop && index > 0) {
          if (!decoder.Rewind()) return Fail(decoder.error());
          // The next loop continues where this one ended: after a loop of 10.0 seconds, a picture
          // at 0.04 gets presentAt 10.04. loopEnd must be added before it is cleared.
          loopStart += loopEnd;
          loopEnd = 0;
          index = 0;
          ++loop;
          break;
        }
        {
          std::lock_guard lock(mutex_);
          // Set with endAt_ under one lock, so Finished never reports an end without its time.
          finished_ = true;
          endAt_ = loopStart + loopEnd;
        }
        news_.notify_all();
        return;
      case VideoDecoder::Step::Failed:
        return Fail(decoder.error());
      case VideoDecoder::Step::Cancelled:
        return;
    }
  }
}

}  // namespace engine
