// The dialogue's voice: one clip per dialogue and language on the box's own
// source, the music duck it holds while speaking, and the watch that tells the
// manager when the voice has ended.

#include <cstdio>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "game/core/dialogue_localization.h"
#include "game/core/kemu_audio_manager.h"
#include "game/core/kemu_ios_audio_session.h"
#include "game/core/localization_settings.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/dialogue_toolkit_presenter.h"

namespace kemu {
namespace {

// Runs one voice clip through the box's audio source and keeps the voice state, the music duck and
// the manager's end hold in step. PlayVoiceClip drops the old voice, picks a clip and either
// starts it or tells the manager that nothing will speak. Starting and resuming both open the duck
// and launch a per-frame watch, which closes the duck and tells the manager once the source stops.
// State and duck are settled before the manager is told, because that call can end the dialogue
// and re-enter this object.
constexpr const char* kTag = "[DialogueToolkitPresenter] ";

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f s", s);
  return buf;
}

}  // namespace

// With the speaker off the clip is still resolved and kept in _voiceClip, so ResumeVoice can start
// it later. Without an audio source it returns early and the manager is not told.
void DialogueToolkitPresenter::PlayVoiceClip() {
  DetenerVozYDuck();
  _voiceClip = nullptr;
  if (!_audioSource) return;
  if (LocalizationSettings::CurrentLanguage() != DialogueLanguage::Raramuri) {
    _voiceClip = ResolveVoiceClip();
    if (_voiceClip && _audioEnabled) {
      StartVoiceFromBeginning();
      return;
    }
  }
  TellManagerVoiceChanged();
}

// The translation's clip for the current language, else the box's fallback.
engine::AudioClipPtr DialogueToolkitPresenter::ResolveVoiceClip() const {
  const std::string path = DialogueLocalization::GetVoiceClip(_currentDialogue.get());
  // A path that fails to load falls through to the fallback clip, just as an empty path does.
  if (!path.empty())
    if (engine::AudioClipPtr clip = engine::LoadAudioClip(path)) return clip;
  return lineVoiceClip;
}

void DialogueToolkitPresenter::StartVoiceFromBeginning() {
  engine::AudioSource* source = _audioSource.get();
  if (!source || !_voiceClip) return;
  _voiceDuckRoutine.Stop();
  KemuIosAudioSession::Reafirmar("voz de dialogo");
  source->Stop();
  source->SetClip(_voiceClip);
  source->SetTime(0);
  source->SetVolume(KemuAudioManager::ScaleEffect(1));
  source->Play();
  _voiceState = VoiceState::Playing;
  IniciarVoiceDuck();
  StartVoiceWatch();
  engine::Log::Info(std::string(kTag) + "Voz de " + (_currentDialogue ? _currentDialogue->id : std::string("?")) +
                    ": " + _voiceClip->name + " (" + Seconds(_voiceClip->length()) + ").");
}

void DialogueToolkitPresenter::PauseVoice() {
  engine::AudioSource* source = _audioSource.get();
  if (_voiceState != VoiceState::Playing || !source) return;
  _voiceDuckRoutine.Stop();
  // The source may have run out before the watch noticed. Marking that Finished makes the next
  // ResumeVoice start from the beginning instead of unpausing a stopped source.
  if (source->isPlaying()) {
    source->Pause();
    _voiceState = VoiceState::Paused;
  } else {
    _voiceState = VoiceState::Finished;
  }
  TerminarVoiceDuck();
  TellManagerVoiceChanged();
}

void DialogueToolkitPresenter::ResumeVoice() {
  engine::AudioSource* source = _audioSource.get();
  if (!source || !_voiceClip || LocalizationSettings::CurrentLanguage() == DialogueLanguage::Raramuri) return;
  if (_voiceState == VoiceState::Playing) return;
  if (_voiceState != VoiceState::Paused) {
    StartVoiceFromBeginning();
    return;
  }
  KemuIosAudioSession::Reafirmar("reanudar voz");
  source->SetVolume(KemuAudioManager::ScaleEffect(1));
  source->UnPause();
  _voiceState = VoiceState::Playing;
  IniciarVoiceDuck();
  StartVoiceWatch();
}

// The manager is not told: whoever stops the voice decides what follows.
void DialogueToolkitPresenter::DetenerVozYDuck() {
  _voiceDuckRoutine.Stop();
  _voiceDuckRoutine = {};
  if (engine::AudioSource* source = _audioSource.get()) {
    source->Stop();
    source->SetClip(nullptr);
  }
  // _voiceClip is left set here; PlayVoiceClip clears it itself.
  _voiceState = VoiceState::None;
  TerminarVoiceDuck();
}

void DialogueToolkitPresenter::IniciarVoiceDuck() {
  // The flag pairs each BeginDuck with one EndDuck, so repeated starts or stops do not unbalance
  // the duck.
  if (_duckActivo) return;
  _duckActivo = true;
  KemuAudioManager::BeginDuck(VoiceDuck);
}

void DialogueToolkitPresenter::TerminarVoiceDuck() {
  if (!_duckActivo) return;
  _duckActivo = false;
  KemuAudioManager::EndDuck();
}

void DialogueToolkitPresenter::StartVoiceWatch() {
  _voiceDuckRoutine.Stop();
  _voiceDuckRoutine = StartRoutine(VigilarFinDeVoz());
}

// Two frames first: the source reports playing only once the mixer has taken
// the start.
engine::Routine DialogueToolkitPresenter::VigilarFinDeVoz() {
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  for (;;) {
    const engine::AudioSource* source = _audioSource.get();
    if (_voiceState != VoiceState::Playing || !source || !source->isPlaying()) break;
    co_await engine::NextFrame{};
  }
  // The handle is cleared first because telling the manager below can lead back to
  // DetenerVozYDuck, which would otherwise stop the routine that is still running.
  _voiceDuckRoutine = {};
  // The loop also ends when the state has left Playing; whoever changed it has already dealt with
  // the duck.
  if (_voiceState != VoiceState::Playing) co_return;
  _voiceState = VoiceState::Finished;
  TerminarVoiceDuck();
  const DialogueManager* m = DialogueManager::Instance();
  if (m && m->IsEndHeld())
    engine::Log::Info(std::string(kTag) + "Voz terminada" + (_voiceClip ? " (" + _voiceClip->name + ")" : "") +
                      "; se libera el fin del dialogo.");
  TellManagerVoiceChanged();
}

void DialogueToolkitPresenter::TellManagerVoiceChanged() {
  if (DialogueManager* m = DialogueManager::Instance()) m->ReleaseEndHold();
}

// Both outputs are zeroed first, but a clip of 0.1 s or less still fills them and answers false,
// so callers must check the result.
bool DialogueToolkitPresenter::TryGetVoiceClock(float& time, float& length) const {
  time = length = 0;
  const engine::AudioSource* source = _audioSource.get();
  if (_voiceState != VoiceState::Playing || !source || !source->clip()) return false;
  time = static_cast<float>(source->time());
  length = static_cast<float>(source->clip()->length());
  return length > 0.1f;
}

}  // namespace kemu
