#pragma once
// A sound source: a clip played at a volume and a pitch, once or in a loop,
// by the engine's mixer (engine/audio/audio_mixer.h). Its position and its
// end come from the mixer's sample clock; a pause keeps the position, a stop
// puts it back to the start. A source plays while it is enabled on an active
// object; disabling it silences it without losing its place.

#include <cstdint>

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  enum class State { Stopped, Playing, Paused };

  bool playOnAwake = false;    // starts playing when the component first wakes; default false
  float spatialBlend = 0;      // 0 = fully two-dimensional; the mixer plays every source in 2D
  bool bypassEffects = false;  // skip the filters on this object; default false
  bool bypassListenerEffects = false;

  const AudioClipPtr& clip() const { return clip_; }
  // Setting a clip stops the source and puts it at the start.
  void SetClip(AudioClipPtr clip);
  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);  // playback speed; clamped to -3..3, 0 stands still
  bool loop() const { return loop_; }
  void SetLoop(bool loop);

  // Plays from the start; a paused source goes on with UnPause instead.
  void Play();
  // Keeps the position; only a playing source pauses.
  void Pause();
  // Goes on from the position kept; only a paused source resumes.
  void UnPause();
  void Stop();

  State state() const { return state_; }
  // Playing and heard: enabled on an active object (a source without a clip
  // plays silence until it is stopped).
  bool isPlaying() const { return state_ == State::Playing && isActiveAndEnabled(); }
  bool isPaused() const { return state_ == State::Paused; }
  // Seconds into the clip, as the mixer last reported.
  double time() const { return time_; }
  // Moves the playback position (clamped to the clip).
  void SetTime(double seconds);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioMixerVoices;  // applies the mixer's reports
  // Hands the new state to the mixer; `position` (seconds) moves the place.
  void Send(double position = -1);

  State state_ = State::Stopped;
  double time_ = 0;
  AudioClipPtr clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  // The mixer's side of this source (AudioMixerVoices).
  int slot_ = -1;
  std::uint32_t generation_ = 0;
  std::uint64_t lastSeq_ = 0;
  AudioClipPtr sentClip_;    // the clip the mixer was last given
  bool enabledNow_ = false;  // between OnEnable and OnDisable
  bool sentBypass_ = false;
};

}  // namespace engine
