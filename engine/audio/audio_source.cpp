#include "engine/audio/audio_source.h"

#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace engine {

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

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

void AudioSource::Update() {
  if (state_ == State::Playing) time_ += gameObject().engine().times().unscaledDeltaTime;
}

}  // namespace engine
