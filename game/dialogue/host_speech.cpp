#include "game/dialogue/host_speech.h"

#include <memory>
#include <utility>

#include "engine/anim/animator.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "game/core/ui_strings.h"
#include "game/dialogue/character_animation_dialogue_connector.h"
#include "game/dialogue/dialogue_manager.h"

namespace kemu {
namespace {

using Connector = CharacterAnimationDialogueConnector;

// One speech, held by its end listener until the dialogue ends.
struct Speech {
  engine::Ref<DialogueManager> manager;
  engine::ListenerId listener = 0;
  CharacterDialogueRef dialogue;
  engine::Ref<Connector> connector;
  std::function<void()> onFinished;
  bool ended = false;

  // Unhooks and drops the runtime dialogue; the manager still holds it while
  // it tells the other listeners of the end.
  void Release() {
    if (DialogueManager* m = manager.get()) m->OnDialogueEnded.Unsubscribe(listener);
    if (Connector* c = connector.get()) c->UnregisterRuntimeDialogue(dialogue);
    dialogue.reset();
  }
};

// The host's connector, found among it and its children (inactive ones too),
// or one added to the host, runtime-managed so that it ignores every other
// dialogue, with the host's animator when it has one.
Connector* HostConnector(engine::GameObject* host) {
  if (!host) return nullptr;
  if (Connector* found = host->GetComponentInChildren<Connector>(true)) return found;
  Connector* added = host->AddComponent<Connector>();
  added->MarkRuntimeManaged();
  if (auto* animator = host->GetComponentInChildren<engine::Animator>(true)) added->SetAnimator(animator);
  return added;
}

}  // namespace

std::shared_ptr<CharacterDialogueSO> HostSpeech::BuildRuntimeDialogue(const std::string& speakerName,
                                                                      const std::string& speakerNameKey,
                                                                      const std::string& message,
                                                                      const std::string& textKey,
                                                                      const std::vector<std::string>& textArgs) {
  auto d = std::make_shared<CharacterDialogueSO>();
  d->id = "DialogoRuntime_" + (speakerName.empty() ? std::string("Anfitrion") : speakerName);
  d->characterName = speakerName;
  d->characterNameKey = speakerNameKey;
  d->isInformational = true;
  DialogueLine line;
  line.text = message;
  line.emotion = DialogueEmotion::Neutral;
  line.textKey = textKey;
  line.textArgs = textArgs;
  d->lines.push_back(std::move(line));
  return d;
}

bool HostSpeech::SpeakKey(engine::GameObject* host, const std::string& speakerName, const std::string& speakerNameKey,
                          const std::string& textKey, const std::vector<std::string>& textArgs,
                          std::function<void()> onFinished) {
  if (textKey.empty()) return false;
  const std::string message = UIStrings::Format(textKey, textArgs);
  DialogueManager* manager = DialogueManager::Instance();
  if (!manager || message.empty() || manager->IsDialogueActive()) return false;

  auto speech = std::make_shared<Speech>();
  speech->manager = manager;
  speech->dialogue = BuildRuntimeDialogue(speakerName, speakerNameKey, message, textKey, textArgs);
  speech->connector = HostConnector(host);
  speech->onFinished = std::move(onFinished);
  if (Connector* c = speech->connector.get()) c->RegisterRuntimeDialogue(speech->dialogue);

  speech->listener = manager->OnDialogueEnded.Subscribe([speech](const CharacterDialogueRef& ended) {
    if (speech->ended || !ended || ended != speech->dialogue) return;  // another dialogue's end
    speech->ended = true;
    auto onFinished = std::move(speech->onFinished);
    speech->Release();
    if (onFinished) onFinished();
  });
  const bool started = manager->StartDialogue(speech->dialogue);
  // A listener of the start may have ended it at once: it did run, and the
  // caller heard of its end.
  if (started || speech->ended) return true;
  speech->onFinished = nullptr;
  speech->Release();
  return false;
}

std::string HostSpeech::ResolveSpeakerName(engine::GameObject* host, const CharacterDialogueSO* buildingDialogue,
                                           const std::string& fallbackName) {
  if (buildingDialogue && !buildingDialogue->characterName.empty()) return buildingDialogue->characterName;
  if (!host) return fallbackName;
  if (const Connector* c = host->GetComponentInChildren<Connector>(true))
    if (const CharacterDialogueRef primary = c->PrimaryDialogue(); primary && !primary->characterName.empty())
      return primary->characterName;
  return fallbackName;
}

}  // namespace kemu
