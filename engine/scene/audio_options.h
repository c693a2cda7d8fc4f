#pragma once
// Where the mix goes (engine/audio/audio_mixer.h opens it from
// Engine::audioOptions()). Plain data, so the engine's options can carry it:
//
//   Manual  nothing plays by itself: a test asks for buffers
//           (AudioMixer::RenderForTest) and gets exactly those, rendered on
//           the mixer thread while the test waits for the handshake; no sleep.
//   Device  the default sound device through SDL2's audio (no window); when
//           SDL finds none, one log line and the Silent output instead.
//   Silent  nothing is heard; buffers are rendered at the pace of the real
//           clock, so sources still advance and end on time.
//
// With `wavPath` set, every buffer rendered is also written to that file as
// 16-bit PCM WAV at the mixer's rate, two channels; the header is completed
// when the engine closes the output.

#include <string>

namespace engine {

enum class AudioOutputKind { Manual, Device, Silent };

struct AudioOptions {
  AudioOutputKind output = AudioOutputKind::Manual;  // default Manual: nothing plays unless asked
  std::string wavPath;                               // default empty = no WAV copy of the mix
  int bufferFrames = 1024;                           // frames per mixer buffer
};

}  // namespace engine
