#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace engine {

// Contract stub: state only until the mixer drives the position.
void AudioSource::Awake() {
  if (playOnAwake) Play();
}
void AudioSource::OnEnable() {}
void AudioSource::OnDisable() {}
void AudioSource::OnDestroy() {}
void AudioSource::Update() {
  if (state_ == State::Playing) time_ += gameObject().engine().times().unscaledDeltaTime;
}

void AudioSource::SetClip(AudioClipPtr clip) {
  Stop();
  clip_ = std::move(clip);
}
void AudioSource::SetVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }
void AudioSource::SetPitch(float pitch) { pitch_ = std::clamp(pitch, -3.0f, 3.0f); }
void AudioSource::SetLoop(bool loop) { loop_ = loop; }

void AudioSource::Play() {
  state_ = State::Playing;
  time_ = 0;
}
void AudioSource::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}
void AudioSource::UnPause() {
  if (state_ == State::Paused) state_ = State::Playing;
}
void AudioSource::Stop() {
  state_ = State::Stopped;
  time_ = 0;
}
void AudioSource::SetTime(double seconds) {
  time_ = std::clamp(seconds, 0.0, clip_ ? clip_->length() : 0.0);
}

}  // namespace engine
