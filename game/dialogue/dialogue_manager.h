#pragma once
// The one running dialogue of the map scene: shows a line, types it out,
// waits for the player (or a reading time, or the voice) and ends after the
// last line. It keeps no queue: a start while a dialogue runs is dropped, and
// callers that must speak later wait for IsDialogueActive to turn false.
//
// States (IsDialogueActive is true in all but Idle):
//   Idle    -> Typing   StartDialogue with a valid asset
//   Typing  -> Ready    the line is fully typed, or an advance completes it
//   Ready   -> Typing   advance or reading time: the next line
//   Ready   -> Held     past the last line while EndHoldCondition holds
//   Ready   -> Idle     past the last line without a hold
//   Held    -> Idle     the condition stops holding (checked every frame and on
//                       ReleaseEndHold), or an advance finds it released
//   any     -> Idle     ForceEndDialogue
//   any     -> Typing   RestartFromFirstLine (line 0, no new start notification)
//
// Notifications are raised inside the manager's calls, so listeners may call
// back into it; OnDialogueStarted, OnDialogueEnded, OnLineStarted and
// OnLineCompleted call each listener in isolation, OnEndHeld calls all under
// one guard. A listener of OnDialogueEnded may start the next dialogue: the own
// view is already hidden by then and stays as the new dialogue sets it.
//
// Times: debounce, reading and ready times are unscaled seconds; the
// typewriter runs on game time (the same speed, as the game never scales it).

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "game/dialogue/character_dialogue_so.h"

namespace kemu {

class DialogueManager : public engine::Component {
 public:
  using DisplayTextProviderFn = std::function<std::string(int lineIndex, const DialogueLine& line)>;
  // Playback time and length of the dialogue's voice, in seconds; false: no voice.
  using VoiceClockDelegate = std::function<bool(float& time, float& length)>;
  using EndHoldConditionFn = std::function<bool()>;

  // The live manager, or null once its object is destroyed.
  static DialogueManager* Instance();

  // --- own view (each may be absent; its steps are then skipped) --------------
  engine::Ref<engine::GameObject> dialoguePanel;         // shown while a dialogue runs
  engine::Ref<engine::RichTextLabel> characterNameText;  // the speaker's source name
  engine::Ref<engine::RichTextLabel> dialogueText;       // the line, revealed glyph by glyph
  engine::Ref<engine::Image> characterImage;             // the portrait
  engine::Ref<engine::GameObject> continueIndicator;     // shown once a line is fully typed

  // --- settings -------------------------------------------------------------------
  float defaultTextSpeed = 0.03f;           // seconds per character
  float minSecondsBetweenAdvances = 0.08f;  // unscaled seconds between accepted advances
  bool autoAdvanceEnabled = true;           // lines go on by themselves after a reading time
  float autoAdvanceBaseSeconds = 2.5f;      // fixed margin after a line is typed
  float autoAdvanceSecondsPerChar = 0.07f;  // extra seconds per displayed character
  float autoAdvanceMinSeconds = 4.0f;       // the least a line waits
  float autoAdvanceMaxSeconds = 15.0f;      // the most a line waits
  float voicePacedMinHoldSeconds = 0.6f;    // with a voice, no line goes on sooner after being typed

  // --- hooks (one target each; a later assignment replaces the earlier) ------------
  DisplayTextProviderFn DisplayTextProvider;  // text displayed for a line (the translation)
  VoiceClockDelegate VoiceClock;              // the dialogue voice's clock
  EndHoldConditionFn EndHoldCondition;        // while true, the end stays open

  // --- notifications ---------------------------------------------------------------
  engine::Event<CharacterDialogueRef> OnDialogueStarted;
  engine::Event<CharacterDialogueRef> OnDialogueEnded;  // with the dialogue that ran
  engine::Event<int, const DialogueLine&> OnLineStarted;
  engine::Event<int, const DialogueLine&> OnLineCompleted;
  engine::Event<> OnEndHeld;

  // --- operations ------------------------------------------------------------------
  // True when `dialogue` runs once the request is through: false for an
  // invalid asset, a start dropped while another runs, or one that its own
  // listeners ended at once.
  bool StartDialogue(CharacterDialogueRef dialogue);
  void Advance();
  void ForceEndDialogue();
  void RestartFromFirstLine();
  void ReleaseEndHold();
  void ResetAutoAdvanceTimer();

  bool IsDialogueActive() const { return _dialogueActive; }
  bool IsEndHeld() const { return _endHeld; }
  float DefaultTextSpeed() const { return defaultTextSpeed; }
  void SetDefaultTextSpeed(float secondsPerChar) { defaultTextSpeed = secondsPerChar; }

  const CharacterDialogueRef& currentDialogue() const { return _currentDialogue; }
  int currentLineIndex() const { return _currentLineIndex; }
  bool isTyping() const { return _isTyping; }
  // Unscaled time at which the current line became ready; -1 while not ready.
  double lineReadyTime() const { return _lineReadyTime; }
  double lineWaitSeconds() const { return _lineWaitSeconds; }

  // Reading time of a line: base + per-char x displayed length, clamped.
  float AutoAdvanceSeconds(int index, const DialogueLine& line) const;
  // Voice time (seconds) at which line `index`'s share of a voice of
  // `length` seconds ends; the voice is split by displayed line lengths.
  float VoiceEndOfLine(int index, float length) const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void UpdateCharacterUI();
  void DisplayCurrentLine();
  engine::Routine TypeLine(CharacterDialogueRef dialogue, int index, float speed);
  void RevealCharacter(engine::RichTextLabel& label, int index);
  void CompleteLineInstantly();
  void MarkLineReady(int index, const DialogueLine& line);
  void NextLine();
  void EndDialogue();
  void HideDialoguePanel();
  void StopTyping();
  void UpdateAutoAdvance();
  bool RetencionVigente() const;
  bool TryGetVoiceClock(float& time, float& length) const;
  std::string DisplayedText(int index, const DialogueLine& line) const;
  std::size_t ShownLength(int index, const DialogueLine& line) const;
  void Notificar(engine::Event<CharacterDialogueRef>& ev, const char* name, const CharacterDialogueRef& d);
  void Notificar(engine::Event<int, const DialogueLine&>& ev, const char* name, int index, const DialogueLine& line);

  CharacterDialogueRef _currentDialogue;
  int _currentLineIndex = 0;
  engine::RoutineHandle _typingRoutine;
  std::uint64_t _lineGeneration = 0;  // bumped per shown line: a stale routine handle is never kept
  bool _isTyping = false;
  bool _dialogueActive = false;
  std::int64_t _lastAdvanceFrame = -1;
  std::int64_t _dialogueStartFrame = -1;
  double _lastAdvanceTime = -99;
  double _lineReadyTime = -1;
  double _lineWaitSeconds = 0;
  bool _endHeld = false;
  bool _duplicate = false;
};

}  // namespace kemu
