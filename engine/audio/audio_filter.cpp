/*
 * Ties a filter's enabled state to the mixer's voices: enabling refreshes the filters of the whole
 * object, disabling takes out just this one.
 */
#include "engine/audio/audio_filter.h"

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_mixer_voices.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace engine {

void AudioFilter::OnEnable() {
  listening_ = true;
  AudioMixer::Of(gameObject().engine()).voices().RefreshFilters(gameObject());
}

void AudioFilter::OnDisable() {
  listening_ = false;
  AudioMixer::Of(gameObject().engine()).voices().RemoveFilter(*this);
}

}  // namespace engine
