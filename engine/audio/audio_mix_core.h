#pragma once
// The mixing side of the mixer: whatever thread the output renders on (the
// mixer's own, or the sound device's) calls RenderBuffer, one buffer at a
// time and never two at once. It takes the queued commands, mixes the
// voices with their filters and the streamed voices, gates the mix on the listener, publishes the
// reports and counts the sample clock. Everything it touches is made with it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "engine/audio/audio_hand_over.h"
#include "engine/audio/audio_voice.h"

namespace engine {

class AudioFilter;
class AudioStream;

class AudioMixCore {
 public:
  static constexpr int kMaxFilters = 8;  // per source object
  static constexpr int kMaxStreams = 8;  // streamed voices heard at once

  explicit AudioMixCore(std::size_t bufferFrames);

  std::size_t bufferFrames() const { return bufferFrames_; }
  VoiceCommandQueue& commands() { return commands_; }
  VoiceReportBoard& reports() { return reports_; }

  // Renders one buffer of interleaved stereo into `out` (2 * bufferFrames()).
  void RenderBuffer(std::span<float> out);

  // --- main thread ---------------------------------------------------------
  void SetHeard(bool heard) { heard_.store(heard, std::memory_order_relaxed); }
  std::uint64_t framesRendered() const { return framesRendered_.load(std::memory_order_acquire); }
  // The seq of the last command applied: clips replaced before it may go.
  std::uint64_t appliedSeq() const { return appliedSeq_.load(std::memory_order_acquire); }
  // The filters of the source in `slot` (held by `generation`), in component
  // order. Waits at most for the filter calls of the buffer being mixed, so
  // that no filter is called once this returns without it.
  void SetFilters(int slot, std::uint32_t generation, std::span<AudioFilter* const> filters);
  void RemoveFilter(const AudioFilter* filter);
  // Mixes `stream` from the next buffer on; false when kMaxStreams are mixed.
  bool AddStream(AudioStream* stream);
  // Waits at most for the buffer being mixed, so that the stream is not read
  // once this returns.
  void RemoveStream(const AudioStream* stream);

 private:
  struct FilterList {
    std::uint32_t generation = 0;
    int count = 0;
    AudioFilter* items[kMaxFilters] = {};
  };
  void RunFilters(int slot, const MixVoice& voice, std::span<float> data);
  void MixStreams(std::span<float> mix);

  std::size_t bufferFrames_;
  VoiceCommandQueue commands_;
  VoiceReportBoard reports_;
  std::array<MixVoice, kMaxAudioVoices> voices_{};
  std::vector<float> scratch_;
  std::mutex filterMutex_;
  std::array<FilterList, kMaxAudioVoices> filters_{};
  std::mutex streamMutex_;
  std::array<AudioStream*, kMaxStreams> streams_{};
  std::atomic<bool> heard_{false};
  std::atomic<std::uint64_t> framesRendered_{0};
  std::atomic<std::uint64_t> appliedSeq_{0};
};

}  // namespace engine
