/*
 * Tells the mixer of the object's engine when this listener is enabled or disabled, so that it can
 * track whether anyone hears.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_mixer_voices.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"

namespace engine {

void AudioListener::OnEnable() { AudioMixer::Of(gameObject().engine()).voices().ListenerEnabled(true); }
void AudioListener::OnDisable() { AudioMixer::Of(gameObject().engine()).voices().ListenerEnabled(false); }

}  // namespace engine
