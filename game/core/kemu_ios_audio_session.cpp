/*
 * Ignores the reason it is given, so a call changes nothing.
 */
#include "game/core/kemu_ios_audio_session.h"

namespace kemu {

void KemuIosAudioSession::Reafirmar(std::string_view) {}

}  // namespace kemu
