#pragma once
// The main thread's side of the mixer: which source holds which voice, the
// commands not yet handed over, the clips the mixer may still be reading,
// and the reports applied to the sources. Main thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_hand_over.h"

namespace engine {

class AudioFilter;
class AudioMixCore;
class AudioSource;
class GameObject;

class AudioMixerVoices {
 public:
  explicit AudioMixerVoices(AudioMixCore& core) : core_(core) {}

  // A source takes a voice when it wakes and gives it back when destroyed.
  void Attach(AudioSource& source);
  void Detach(AudioSource& source);
  // Hands over the source's state; `position` (seconds) moves its place.
  void Send(AudioSource& source, double position = -1);
  // The filters on `object` changed: its source's list is made again.
  void RefreshFilters(GameObject& object);
  void RemoveFilter(const AudioFilter& filter);
  void ListenerEnabled(bool enabled);

  // Once per frame: reports in, pending commands out, clips let go.
  void Exchange();
  // The same, waiting for the hand-over (the mixer thread is idle).
  void ExchangeNow();
  // The output is closed: nothing will be handed over any more.
  void Close();

 private:
  struct Retired {
    std::uint64_t seq;
    AudioClipPtr clip;
  };
  void Queue(VoiceCommand command);
  void Flush(bool wait);
  void Apply(const VoiceReportBoard::Reports& reports);
  void ReleaseRetired();
  void SyncBypass();

  AudioMixCore& core_;
  std::array<AudioSource*, kMaxAudioVoices> sources_{};
  std::uint32_t nextGeneration_ = 0;
  std::uint64_t nextSeq_ = 0;
  std::vector<VoiceCommand> outbox_;
  std::vector<Retired> retired_;
  VoiceReportBoard::Reports reports_{};
  int listeners_ = 0;
  bool closed_ = false;
  bool fullLogged_ = false;
};

}  // namespace engine
