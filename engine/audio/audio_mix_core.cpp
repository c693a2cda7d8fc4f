/*
 * Renders one buffer in a fixed order: commands are applied to their slots, playing voices are
 * rendered, filtered and summed, streams are added, and the mix is silenced when unheard. Reports
 * and counters follow once the buffer is done. Voices and streams share one scratch buffer, which
 * works because each is summed before the next is rendered. Filters and streams are called under
 * their own mutexes, so a removal waits for a call in progress.
 */
#include "engine/audio/audio_mix_core.h"

#include <algorithm>

#include "engine/audio/audio_filter.h"
#include "engine/audio/audio_stream.h"

namespace engine {

// A size of 0 becomes 1. scratch_ is sized from bufferFrames_, so that member must stay declared
// first.
AudioMixCore::AudioMixCore(std::size_t bufferFrames)
    : bufferFrames_(std::max<std::size_t>(bufferFrames, 1)), scratch_(bufferFrames_ * 2) {}

void AudioMixCore::RenderBuffer(std::span<float> out) {
  std::uint64_t lastSeq = 0;
  commands_.Drain([&](const VoiceCommand& c) {
    if (c.slot >= 0 && c.slot < kMaxAudioVoices) voices_[static_cast<std::size_t>(c.slot)].Apply(c);
    // Counted even when the slot is out of range, so that appliedSeq also moves past a dropped
    // command.
    lastSeq = c.seq;
  });
  const std::span<float> mix = out.first(bufferFrames_ * 2);
  std::fill(mix.begin(), mix.end(), 0.0f);
  const std::span<float> voiceData(scratch_);
  for (int slot = 0; slot < kMaxAudioVoices; ++slot) {
    MixVoice& voice = voices_[static_cast<std::size_t>(slot)];
    if (!voice.playing()) continue;
    voice.Render(voiceData, bufferFrames_);
    if (!voice.bypassEffects) RunFilters(slot, voice, voiceData);
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += voiceData[i];
  }
  MixStreams(mix);
  // Unheard, the voices still move on: only what reaches the output is silenced.
  if (!heard_.load(std::memory_order_relaxed)) std::fill(mix.begin(), mix.end(), 0.0f);
  reports_.Publish([&](VoiceReportBoard::Reports& r) {
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = voices_[i].Report();
  });
  // Zero means that no command was drained; the earlier value then stands.
  if (lastSeq != 0) appliedSeq_.store(lastSeq, std::memory_order_release);
  framesRendered_.fetch_add(bufferFrames_, std::memory_order_acq_rel);
}

void AudioMixCore::RunFilters(int slot, const MixVoice& voice, std::span<float> data) {
  std::lock_guard lock(filterMutex_);
  const FilterList& list = filters_[static_cast<std::size_t>(slot)];
  // A list set for generation 4 must not touch the sound of generation 5 in the same slot.
  if (list.generation != voice.generation) return;
  // Runs under filterMutex_, so a filter must not call SetFilters or RemoveFilter from here.
  for (int i = 0; i < list.count; ++i) list.items[i]->OnAudioFilterRead(data, 2);
}

void AudioMixCore::SetFilters(int slot, std::uint32_t generation, std::span<AudioFilter* const> filters) {
  if (slot < 0 || slot >= kMaxAudioVoices) return;
  std::lock_guard lock(filterMutex_);
  FilterList& list = filters_[static_cast<std::size_t>(slot)];
  list.generation = generation;
  // Filters beyond the first kMaxFilters are left out.
  list.count = static_cast<int>(std::min<std::size_t>(filters.size(), kMaxFilters));
  std::copy_n(filters.begin(), list.count, list.items);
}

void AudioMixCore::RemoveFilter(const AudioFilter* filter) {
  std::lock_guard lock(filterMutex_);
  for (FilterList& list : filters_) {
    AudioFilter** end = std::remove(list.items, list.items + list.count, filter);
    list.count = static_cast<int>(end - list.items);
  }
}

void AudioMixCore::MixStreams(std::span<float> mix) {
  const std::span<float> streamData(scratch_);
  std::lock_guard lock(streamMutex_);
  for (AudioStream* stream : streams_) {
    if (stream == nullptr) continue;
    stream->Render(streamData, bufferFrames_);
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += streamData[i];
  }
}

bool AudioMixCore::AddStream(AudioStream* stream) {
  std::lock_guard lock(streamMutex_);
  // Adding a stream twice succeeds without a second entry, which would mix it twice.
  if (std::find(streams_.begin(), streams_.end(), stream) != streams_.end()) return true;
  const auto free = std::find(streams_.begin(), streams_.end(), nullptr);
  if (free == streams_.end()) return false;
  *free = stream;
  return true;
}

// Leaves a null gap, which MixStreams skips and AddStream fills again.
void AudioMixCore::RemoveStream(const AudioStream* stream) {
  std::lock_guard lock(streamMutex_);
  for (AudioStream*& s : streams_)
    if (s == stream) s = nullptr;
}

}  // namespace engine
