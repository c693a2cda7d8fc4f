#include "engine/audio/audio_mixer.h"

#include "engine/scene/engine.h"

namespace engine {

// Contract stub: the mixer thread arrives with its outputs.
namespace {
class MixerState : public EngineModuleState {
 public:
  explicit MixerState(Engine&) {}
  AudioMixer mixer;
};
}  // namespace

AudioMixer& AudioMixer::Of(Engine& engine) { return engine.ModuleState<MixerState>().mixer; }
std::uint64_t AudioMixer::framesRendered() const { return 0; }
std::span<const float> AudioMixer::RenderForTest(std::size_t) { return {}; }
std::span<const float> AudioMixer::RenderSecondsForTest(double) { return {}; }

}  // namespace engine
