#pragma once
// A component that rewrites the sound of the audio source on its own object.
// The mixer calls OnAudioFilterRead on its own thread, once per buffer in
// which that source plays, with the source's samples after its volume and
// before they join the mix. A filter must therefore read only state of its
// own that is safe to read from another thread (an atomic), and allocate
// nothing.
//
// Filters run in the order of the object's components, while they are
// enabled on an active object. Disabling or destroying one waits for a
// filter call of the buffer being mixed to finish, so that none is made
// once the component has gone; that is why OnEnable and OnDisable are the
// base's own.

#include <span>

#include "engine/scene/component.h"

namespace engine {

class AudioFilter : public Component {
 public:
  // `data` is interleaved, `channels` samples per frame; rewrite in place.
  virtual void OnAudioFilterRead(std::span<float> data, int channels) = 0;

 protected:
  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class AudioMixerVoices;
  bool listening_ = false;  // between OnEnable and OnDisable
};

}  // namespace engine
