#include "engine/audio/audio_mixer_voices.h"

#include <algorithm>

#include "engine/audio/audio_filter.h"
#include "engine/audio/audio_mix_core.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/scene/game_object.h"

namespace engine {

void AudioMixerVoices::Attach(AudioSource& source) {
  if (source.slot_ >= 0) return;
  const auto free = std::find(sources_.begin(), sources_.end(), nullptr);
  if (free == sources_.end()) {
    if (!fullLogged_) Log::Warning("[Audio] More than " + std::to_string(kMaxAudioVoices) +
                                   " audio sources: '" + source.gameObject().name() + "' and later ones stay silent.");
    fullLogged_ = true;
    return;
  }
  *free = &source;
  source.slot_ = static_cast<int>(free - sources_.begin());
  source.generation_ = ++nextGeneration_;
  Send(source, source.time_);
  RefreshFilters(source.gameObject());
}

void AudioMixerVoices::Detach(AudioSource& source) {
  if (source.slot_ < 0) return;
  core_.SetFilters(source.slot_, 0, {});
  VoiceCommand release;
  release.slot = source.slot_;
  release.generation = source.generation_;
  release.release = true;
  Queue(release);
  retired_.push_back({nextSeq_, std::move(source.sentClip_)});
  sources_[static_cast<std::size_t>(source.slot_)] = nullptr;
  source.slot_ = -1;
}

void AudioMixerVoices::Send(AudioSource& source, double position) {
  if (source.slot_ < 0) return;
  VoiceCommand c;
  c.slot = source.slot_;
  c.generation = source.generation_;
  c.clip = source.clip_.get();
  c.volume = source.volume_;
  c.pitch = source.pitch_;
  c.loop = source.loop_;
  c.running = source.state_ == AudioSource::State::Playing && source.enabledNow_;
  c.bypassEffects = source.bypassEffects;
  c.position = position < 0 ? -1 : position * kMixerSampleRate;
  Queue(c);
  source.lastSeq_ = nextSeq_;
  source.sentBypass_ = source.bypassEffects;
  if (source.sentClip_ != source.clip_) {
    retired_.push_back({nextSeq_, std::move(source.sentClip_)});
    source.sentClip_ = source.clip_;
  }
}

void AudioMixerVoices::RefreshFilters(GameObject& object) {
  auto* source = object.GetComponent<AudioSource>();
  if (source == nullptr || source->slot_ < 0) return;
  std::array<AudioFilter*, AudioMixCore::kMaxFilters> filters{};
  std::size_t count = 0;
  for (const auto& c : object.components()) {
    auto* filter = dynamic_cast<AudioFilter*>(c.get());
    if (filter != nullptr && filter->listening_ && count < filters.size()) filters[count++] = filter;
  }
  core_.SetFilters(source->slot_, source->generation_, std::span(filters).first(count));
}

void AudioMixerVoices::RemoveFilter(const AudioFilter& filter) { core_.RemoveFilter(&filter); }

void AudioMixerVoices::ListenerEnabled(bool enabled) {
  listeners_ += enabled ? 1 : -1;
  core_.SetHeard(listeners_ > 0);
}

void AudioMixerVoices::Queue(VoiceCommand command) {
  command.seq = ++nextSeq_;
  if (!closed_) outbox_.push_back(command);
}

void AudioMixerVoices::Flush(bool wait) {
  std::size_t sent = 0;
  while (sent < outbox_.size()) {
    const bool pushed = wait ? core_.commands().Push(outbox_[sent]) : core_.commands().TryPush(outbox_[sent]);
    if (!pushed) break;
    ++sent;
  }
  outbox_.erase(outbox_.begin(), outbox_.begin() + static_cast<std::ptrdiff_t>(sent));
}

void AudioMixerVoices::Exchange() {
  if (closed_) return;
  SyncBypass();
  if (core_.reports().TryRead(reports_)) Apply(reports_);
  Flush(false);
  ReleaseRetired();
}

void AudioMixerVoices::ExchangeNow() {
  if (closed_) return;
  SyncBypass();
  core_.reports().Read(reports_);
  Apply(reports_);
  Flush(true);
  ReleaseRetired();
}

void AudioMixerVoices::Close() {
  closed_ = true;
  outbox_.clear();
  retired_.clear();
}

// A report speaks for a source only once the mixer has applied everything
// the source sent: until then the source's own newer state stands.
void AudioMixerVoices::Apply(const VoiceReportBoard::Reports& reports) {
  for (std::size_t slot = 0; slot < sources_.size(); ++slot) {
    AudioSource* source = sources_[slot];
    const VoiceReport& r = reports[slot];
    if (source == nullptr || !r.used || r.generation != source->generation_ || r.seq < source->lastSeq_) continue;
    if (r.ended && source->state_ == AudioSource::State::Playing) {
      source->state_ = AudioSource::State::Stopped;
      source->time_ = 0;
    } else if (!r.ended) {
      source->time_ = r.position / kMixerSampleRate;
    }
  }
}

void AudioMixerVoices::ReleaseRetired() {
  const std::uint64_t applied = core_.appliedSeq();
  std::erase_if(retired_, [applied](const Retired& r) { return r.seq <= applied; });
}

void AudioMixerVoices::SyncBypass() {
  for (AudioSource* source : sources_)
    if (source != nullptr && source->bypassEffects != source->sentBypass_) Send(*source);
}

}  // namespace engine
