#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_mixer_voices.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace engine {

void AudioSource::Awake() {
  AudioMixer::Of(gameObject().engine()).voices().Attach(*this);
  if (playOnAwake) Play();
}

void AudioSource::OnEnable() {
  enabledNow_ = true;
  Send();
}

void AudioSource::OnDisable() {
  enabledNow_ = false;
  Send();
}

void AudioSource::OnDestroy() { AudioMixer::Of(gameObject().engine()).voices().Detach(*this); }

void AudioSource::Send(double position) {
  if (slot_ >= 0) AudioMixer::Of(gameObject().engine()).voices().Send(*this, position);
}

void AudioSource::SetClip(AudioClipPtr clip) {
  clip_ = std::move(clip);
  state_ = State::Stopped;
  time_ = 0;
  Send(0);
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  Send();
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = std::clamp(pitch, -3.0f, 3.0f);
  Send();
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  Send();
}

void AudioSource::Play() {
  state_ = State::Playing;
  time_ = 0;
  Send(0);
}

void AudioSource::Pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  Send();
}

void AudioSource::UnPause() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  Send();
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  time_ = 0;
  Send(0);
}

void AudioSource::SetTime(double seconds) {
  time_ = std::clamp(seconds, 0.0, clip_ ? clip_->length() : 0.0);
  Send(time_);
}

}  // namespace engine
