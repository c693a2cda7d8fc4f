#pragma once
// A building's host says one localized line as a short informational runtime
// dialogue, without a voice recording of its own (the route manager's gate
// messages). Stateless: what one speech needs until its dialogue ends (the
// runtime dialogue, its end listener, the host's connector and the caller's
// callback) lives in that listener.
//
// The runtime dialogue is named "DialogoRuntime_" + the speaker's name (or
// "Anfitrion"), has one Neutral line whose text is the formatted message and
// whose key and arguments let the dialogue box show it in the current
// language, and is dropped when the dialogue ends or fails to start.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/dialogue/character_dialogue_so.h"

namespace engine {
class GameObject;
}

namespace kemu {

class HostSpeech {
 public:
  // True when the host's line started as a dialogue; `onFinished` then runs
  // once it ends. False, with `onFinished` never called, when `textKey` is
  // empty, the message is empty, there is no dialogue manager or a dialogue
  // runs already: the caller shows its message its own way.
  static bool SpeakKey(engine::GameObject* host, const std::string& speakerName, const std::string& speakerNameKey,
                       const std::string& textKey, const std::vector<std::string>& textArgs,
                       std::function<void()> onFinished);

  // The building dialogue's speaker when named; else (with a host) the name in
  // the primary dialogue of the host's first connector; else `fallbackName`.
  static std::string ResolveSpeakerName(engine::GameObject* host, const CharacterDialogueSO* buildingDialogue,
                                        const std::string& fallbackName);

  // The runtime dialogue SpeakKey builds for `message`.
  static std::shared_ptr<CharacterDialogueSO> BuildRuntimeDialogue(const std::string& speakerName,
                                                                   const std::string& speakerNameKey,
                                                                   const std::string& message,
                                                                   const std::string& textKey,
                                                                   const std::vector<std::string>& textArgs);
};

}  // namespace kemu
