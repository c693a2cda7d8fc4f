#pragma once
// A sound source as state: whether it plays, is paused or stopped, and where
// in its clip it is. Nothing is heard headless and there is no mixer; what a
// mixer would play is read from here. The position advances on unscaled
// time, as sound does, while the source plays on an active object; a pause
// keeps it, a stop puts it back to the start.

#include "engine/scene/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  enum class State { Stopped, Playing, Paused };

  bool playOnAwake = false;  // starts playing when the component first wakes; default false

  // Plays from the start; a paused source goes on with UnPause instead.
  void Play();
  // Keeps the position; only a playing source pauses.
  void Pause();
  // Goes on from the position kept; only a paused source resumes.
  void UnPause();
  void Stop();

  State state() const { return state_; }
  // Playing and heard: enabled on an active object.
  bool isPlaying() const { return state_ == State::Playing && isActiveAndEnabled(); }
  bool isPaused() const { return state_ == State::Paused; }
  // Seconds into the clip.
  double time() const { return time_; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  State state_ = State::Stopped;
  double time_ = 0;
};

}  // namespace engine
