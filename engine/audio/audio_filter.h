#pragma once
// A component that rewrites the sound of the audio source on its own object.
// The mixer calls OnAudioFilterRead on its own thread, once per buffer in
// which that source plays, with the source's samples after its volume and
// before they join the mix. A filter must therefore read only state of its
// own that is safe to read from another thread (an atomic), and allocate
// nothing.

#include <span>

#include "engine/scene/component.h"

namespace engine {

class AudioFilter : public Component {
 public:
  // `data` is interleaved, `channels` samples per frame; rewrite in place.
  virtual void OnAudioFilterRead(std::span<float> data, int channels) = 0;
};

}  // namespace engine
