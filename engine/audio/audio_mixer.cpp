#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mix_core.h"
#include "engine/audio/audio_mixer_voices.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_wav_writer.h"
#include "engine/base/log.h"
#include "engine/scene/engine.h"

namespace engine {
namespace {

class MixerState : public EngineModuleState {
 public:
  explicit MixerState(Engine& engine) : mixer(engine) {}
  AudioMixer mixer;
};

}  // namespace

struct AudioMixer::Impl {
  explicit Impl(const AudioOptions& options)
      : core(static_cast<std::size_t>(std::max(options.bufferFrames, 1))),
        voices(core),
        buffer(core.bufferFrames() * 2),
        manual(options.output == AudioOutputKind::Manual) {
    if (!options.wavPath.empty()) {
      wav = std::make_unique<AudioWavWriter>(options.wavPath);
      if (!wav->ok()) {
        Log::Error("[Audio] Cannot write the mix to \"" + options.wavPath + "\": " + wav->error());
        wav.reset();
      }
    }
    output = OpenAudioOutput(options, [this] { return RenderOne(); });
  }

  // On whichever thread the output renders.
  std::span<const float> RenderOne() {
    core.RenderBuffer(buffer);
    if (wav) wav->Write(buffer);
    return buffer;
  }

  std::span<const float> RenderForTest(std::size_t frames, bool here);

  void Close() {
    if (output) output->Close();
    output.reset();
    if (wav) wav->Close();
    voices.Close();
  }

  AudioMixCore core;
  AudioMixerVoices voices;
  std::vector<float> buffer;
  std::unique_ptr<AudioWavWriter> wav;
  std::unique_ptr<AudioOutput> output;
  std::vector<std::shared_ptr<AudioStream>> streams;  // what the core's stream table points at
  bool manual;
};

AudioMixer::AudioMixer(Engine& engine) : impl_(std::make_unique<Impl>(engine.audioOptions())) {
  engine.AddPhaseHook(FramePhase::AsyncOperations, [impl = impl_.get()] { impl->voices.Exchange(); });
  // Before the objects go: no filter may be called, nor a source read, after that.
  engine.quitting.Subscribe([impl = impl_.get()] { impl->Close(); });
}

AudioMixer::~AudioMixer() { impl_->Close(); }

AudioMixer& AudioMixer::Of(Engine& engine) { return engine.ModuleState<MixerState>().mixer; }

std::uint64_t AudioMixer::framesRendered() const { return impl_->core.framesRendered(); }
std::size_t AudioMixer::bufferFrames() const { return impl_->core.bufferFrames(); }
AudioMixerVoices& AudioMixer::voices() { return impl_->voices; }
void AudioMixer::Close() { impl_->Close(); }

bool AudioMixer::AddStream(std::shared_ptr<AudioStream> stream) {
  if (!stream) return false;
  if (!impl_->core.AddStream(stream.get())) {
    Log::Warning("[Audio] More than " + std::to_string(AudioMixCore::kMaxStreams) +
                 " streamed voices at once: the newest stays silent.");
    return false;
  }
  if (std::find(impl_->streams.begin(), impl_->streams.end(), stream) == impl_->streams.end())
    impl_->streams.push_back(std::move(stream));
  return true;
}

void AudioMixer::RemoveStream(const AudioStream& stream) {
  impl_->core.RemoveStream(&stream);
  std::erase_if(impl_->streams, [&](const auto& s) { return s.get() == &stream; });
}

// One buffer at a time, so each buffer sees the commands and the reports of the one before.
std::span<const float> AudioMixer::Impl::RenderForTest(std::size_t frames, bool here) {
  if (!manual || !output) {
    Log::Error("[Audio] Rendering on request needs the Manual output.");
    return {};
  }
  voices.ExchangeNow();
  const std::size_t buffers = (frames + core.bufferFrames() - 1) / core.bufferFrames();
  for (std::size_t i = 0; i < buffers; ++i) {
    if (here)
      RenderOne();
    else
      output->RenderBuffers(1);
    voices.ExchangeNow();
  }
  return buffer;
}

std::span<const float> AudioMixer::RenderForTest(std::size_t frames) { return impl_->RenderForTest(frames, false); }

std::span<const float> AudioMixer::RenderSecondsForTest(double seconds) {
  // A hair under a whole buffer is that buffer, not one more.
  const double frames = std::max(0.0, seconds) * kMixerSampleRate - 1e-6;
  return RenderForTest(static_cast<std::size_t>(std::ceil(std::max(frames, 0.0))));
}

std::span<const float> AudioMixer::RenderHereForTest(std::size_t frames) { return impl_->RenderForTest(frames, true); }

}  // namespace engine
