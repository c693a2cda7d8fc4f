#pragma once
// What passes between the main thread and the mixer: commands one way,
// reports the other. Both sides hand over through fixed storage behind a
// mutex that neither holds for longer than a copy; the main thread only ever
// try-locks it, so it never waits for a buffer being mixed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace engine {

struct AudioClip;

// Voices the mixer plays at once; one per audio source that has woken.
inline constexpr int kMaxAudioVoices = 64;

// The whole state of one source as the main thread wants it heard.
struct VoiceCommand {
  std::uint64_t seq = 0;  // increasing over every command of the engine
  int slot = -1;
  std::uint32_t generation = 0;   // which source holds the slot
  const AudioClip* clip = nullptr;  // kept alive by the main side until the mixer has moved past it
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool running = false;        // playing and enabled on an active object
  bool bypassEffects = false;  // skip the filters of the source's object
  bool release = false;        // the source is gone: free the slot
  double position = -1;        // frames into the clip to start from; negative keeps the place
};

// Where a voice stands after a buffer.
struct VoiceReport {
  std::uint32_t generation = 0;
  std::uint64_t seq = 0;  // the last command of this slot the report reflects
  double position = 0;    // frames into the clip
  bool ended = false;     // a clip that does not loop played to its end
  bool used = false;
};

// Commands in order, from the main thread to the mixer.
class VoiceCommandQueue {
 public:
  static constexpr std::size_t kCapacity = 1024;

  // Main thread: appends without waiting; false when the queue is busy or full.
  bool TryPush(const VoiceCommand& command) {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || count_ == kCapacity) return false;
    items_[(head_ + count_) % kCapacity] = command;
    ++count_;
    return true;
  }
  // The same, waiting for the lock: for a caller the mixer is not racing
  // (a test between its buffers). False when full.
  bool Push(const VoiceCommand& command) {
    std::lock_guard lock(mutex_);
    if (count_ == kCapacity) return false;
    items_[(head_ + count_) % kCapacity] = command;
    ++count_;
    return true;
  }
  // Mixer thread: hands every queued command to `apply`, in order.
  template <typename Apply>
  void Drain(Apply&& apply) {
    std::lock_guard lock(mutex_);
    for (; count_ > 0; --count_, head_ = (head_ + 1) % kCapacity) apply(items_[head_]);
  }

 private:
  std::mutex mutex_;
  std::array<VoiceCommand, kCapacity> items_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

// The latest report of every slot, from the mixer to the main thread.
class VoiceReportBoard {
 public:
  using Reports = std::array<VoiceReport, kMaxAudioVoices>;

  template <typename Fill>
  void Publish(Fill&& fill) {
    std::lock_guard lock(mutex_);
    fill(reports_);
  }
  // Main thread: copies the reports unless the mixer is writing them just now.
  bool TryRead(Reports& out) {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    out = reports_;
    return true;
  }
  void Read(Reports& out) {
    std::lock_guard lock(mutex_);
    out = reports_;
  }

 private:
  std::mutex mutex_;
  Reports reports_{};
};

}  // namespace engine
