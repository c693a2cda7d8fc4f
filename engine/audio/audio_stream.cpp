#include "engine/audio/audio_stream.h"

#include <algorithm>

namespace engine {

AudioStream::AudioStream(std::size_t capacityFrames)
    : capacity_(std::max<std::size_t>(capacityFrames, 1)), ring_(capacity_ * 2) {}

std::size_t AudioStream::freeFrames() const {
  return capacity_ -
         static_cast<std::size_t>(written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
}

std::size_t AudioStream::queuedFrames() const {
  return static_cast<std::size_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

std::size_t AudioStream::Write(std::span<const float> stereo) {
  const std::size_t frames = stereo.size() / 2;
  const std::size_t fit = std::min(frames, freeFrames());
  const std::uint64_t start = written_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < fit; ++i) {
    const std::size_t at = static_cast<std::size_t>((start + i) % capacity_) * 2;
    ring_[at] = stereo[i * 2];
    ring_[at + 1] = stereo[i * 2 + 1];
  }
  written_.store(start + fit, std::memory_order_release);
  if (fit < frames) dropped_.fetch_add(frames - fit, std::memory_order_relaxed);
  return fit;
}

void AudioStream::Render(std::span<float> out, std::size_t frames) {
  const std::span<float> dest = out.first(frames * 2);
  if (!playing()) {
    std::fill(dest.begin(), dest.end(), 0.0f);
    return;
  }
  const bool finished = finished_.load(std::memory_order_acquire);  // before reading how much there is
  const std::uint64_t from = read_.load(std::memory_order_relaxed);
  const std::uint64_t available = written_.load(std::memory_order_acquire);
  const std::size_t take = std::min(frames, static_cast<std::size_t>(available - from));
  const float gain = volume();
  for (std::size_t i = 0; i < take; ++i) {
    const std::size_t at = static_cast<std::size_t>((from + i) % capacity_) * 2;
    dest[i * 2] = ring_[at] * gain;
    dest[i * 2 + 1] = ring_[at + 1] * gain;
  }
  std::fill(dest.begin() + static_cast<std::ptrdiff_t>(take * 2), dest.end(), 0.0f);
  read_.store(from + take, std::memory_order_release);
  played_.fetch_add(take, std::memory_order_relaxed);
  if (take < frames && !finished) underruns_.fetch_add(frames - take, std::memory_order_relaxed);
}

void AudioStream::SetVolume(float volume) { volume_.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed); }

}  // namespace engine
