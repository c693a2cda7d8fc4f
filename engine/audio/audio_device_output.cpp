#include "engine/audio/audio_device_output.h"

#include <SDL.h>

#include <algorithm>

#include "engine/audio/audio_clip.h"

namespace engine {

AudioDeviceOutput::AudioDeviceOutput(std::size_t, AudioRenderFn render) : render_(std::move(render)) {}

std::unique_ptr<AudioDeviceOutput> AudioDeviceOutput::Open(std::size_t bufferFrames, AudioRenderFn render,
                                                           std::string& error) {
  // The game has its own handlers for Ctrl-C; the sound library must not take them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::unique_ptr<AudioDeviceOutput> out(new AudioDeviceOutput(bufferFrames, std::move(render)));
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  out->subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = kMixerSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(std::clamp<std::size_t>(bufferFrames, 64, 8192));
  want.callback = &AudioDeviceOutput::Pull;
  want.userdata = out.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes.
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (out->device_ == 0) {
    error = SDL_GetError();
    return nullptr;  // the destructor takes the subsystem down again
  }
  SDL_PauseAudioDevice(out->device_, 0);
  return out;
}

AudioDeviceOutput::~AudioDeviceOutput() { Close(); }

void AudioDeviceOutput::Close() {
  // Closing waits for a callback that is running and stops any further one.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

void AudioDeviceOutput::Pull(void* self, unsigned char* stream, int bytes) {
  auto* out = static_cast<AudioDeviceOutput*>(self);
  const std::size_t count = static_cast<std::size_t>(std::max(bytes, 0)) / sizeof(float);
  out->Fill({reinterpret_cast<float*>(stream), count});
}

// The device asks for as many samples as it likes; whole buffers are mixed
// and handed over piece by piece.
void AudioDeviceOutput::Fill(std::span<float> out) {
  while (!out.empty()) {
    if (pending_.empty()) pending_ = render_();
    if (pending_.empty()) {
      std::fill(out.begin(), out.end(), 0.0f);
      return;
    }
    const std::size_t n = std::min(out.size(), pending_.size());
    std::copy_n(pending_.begin(), n, out.begin());
    out = out.subspan(n);
    pending_ = pending_.subspan(n);
  }
}

}  // namespace engine
