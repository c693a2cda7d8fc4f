#include "game/dialogue/dialogue_manager.h"

#include <algorithm>
#include <exception>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/time.h"
#include "engine/ui/canvas/rich_text_model.h"
#include "game/core/scene_singleton.h"

namespace kemu {
namespace {

// Frame times are sums of doubles; a wait of exactly its length must count.
constexpr double kTimeEpsilon = 1e-6;

using Singleton = SceneSingleton<DialogueManager>;

void LogHookFailure(const char* hook, const std::exception* ex) {
  engine::Log::Error(std::string("[DialogueManager] ") + hook + " failed" + (ex ? std::string(": ") + ex->what() : "") +
                     ".");
}

void SetActive(const engine::Ref<engine::GameObject>& obj, bool value) {
  if (auto* o = obj.get()) o->SetActive(value);
}

}  // namespace

DialogueManager* DialogueManager::Instance() { return Singleton::Instance(); }

void DialogueManager::Awake() { _duplicate = !Singleton::Claim(*this, SecondInstance::DestroysItsObject); }

void DialogueManager::Start() {
  // A dialogue started before this first frame keeps its view.
  if (!_dialogueActive) HideDialoguePanel();
}

void DialogueManager::OnDestroy() { Singleton::Release(*this); }

// --- starting and lines ----------------------------------------------------------

// NOLINTNEXTLINE(performance-unnecessary-value-param): a copy, as listeners may replace the caller's pointer
bool DialogueManager::StartDialogue(CharacterDialogueRef dialogue) {
  if (_duplicate) return false;  // on its way out; the live manager speaks
  if (!dialogue || !dialogue->IsValid()) {
    engine::Log::Warning("[DialogueManager] SO nulo o sin lineas.");
    return false;
  }
  if (_dialogueActive) {
    engine::Log::Info("[DialogueManager] Dialogo ya activo. Ignorado.");
    return false;
  }
  // The state is complete before listeners are notified, so one that calls back in sees a running
  // dialogue. The start frame blocks Advance for this frame, and the advance time makes the
  // debounce count from the start.
  _currentDialogue = dialogue;
  _currentLineIndex = 0;
  _dialogueActive = true;
  _endHeld = false;
  _dialogueStartFrame = engine::Time::frameCount();
  _lastAdvanceTime = engine::Time::unscaledTime();
  SetActive(dialoguePanel, true);
  UpdateCharacterUI();
  Notificar(OnDialogueStarted, "OnDialogueStarted", dialogue);
  // A started listener may have ended it, or ended it and started another.
  if (_dialogueActive && _currentDialogue == dialogue) DisplayCurrentLine();
  return _dialogueActive && _currentDialogue == dialogue;
}

void DialogueManager::UpdateCharacterUI() {
  if (!_currentDialogue) return;
  if (auto* name = characterNameText.get()) {
    name->SetText(_currentDialogue->characterName);
    name->color = _currentDialogue->nameColor;
    name->ForceMeshUpdate();
  }
  if (auto* portrait = characterImage.get()) {
    const bool hasSprite = _currentDialogue->characterSprite != nullptr;
    portrait->gameObject().SetActive(hasSprite);
    if (hasSprite) {
      portrait->sprite = _currentDialogue->characterSprite;
      portrait->color = engine::Color::white();
    }
  }
}

void DialogueManager::DisplayCurrentLine() {
  if (!_currentDialogue || _currentLineIndex >= static_cast<int>(_currentDialogue->lines.size())) {
    EndDialogue();
    return;
  }
  StopTyping();
  if (auto* label = dialogueText.get()) {
    label->SetText({});
    label->ForceMeshUpdate();
  }
  SetActive(continueIndicator, false);
  // -1 keeps both the auto-advance and ResetAutoAdvanceTimer off until this line is ready.
  _lineReadyTime = -1;
  const CharacterDialogueRef dialogue = _currentDialogue;  // kept alive while listeners run
  const int index = _currentLineIndex;
  const DialogueLine& line = dialogue->lines[static_cast<std::size_t>(index)];
  const float speed = line.overrideTextSpeed > 0 ? line.overrideTextSpeed : defaultTextSpeed;
  Notificar(OnLineStarted, "OnLineStarted", index, line);
  // A listener that ended the dialogue or moved to another line has already set the view; going on
  // would type the old line over it.
  if (!_dialogueActive || _currentDialogue != dialogue || _currentLineIndex != index) return;
  // Suppose this line takes generation 7 and its typing finishes inside StartRoutine, where a
  // completion listener shows the next line and raises the counter to 8. The handle of 7 is then
  // dropped, and _typingRoutine keeps the newer routine, which StopTyping must be able to reach.
  const std::uint64_t generation = ++_lineGeneration;
  engine::RoutineHandle handle = StartRoutine(TypeLine(dialogue, index, speed));
  // Typing may finish at once and a listener may show another line meanwhile.
  if (generation == _lineGeneration) _typingRoutine = handle;
}

// Lays the line out once and only changes vertex alpha while revealing, so the
// text never reflows. Character i shows at i x speed; the line is ready at
// N x speed, so a line of N characters takes N times the speed, the first
// showing at once. Without a label of its own the manager still times the line
// from the text model: every line must become ready and complete.
engine::Routine DialogueManager::TypeLine(CharacterDialogueRef dialogue, int index, float speed) {
  _isTyping = true;
  // The reference stays valid across the waits because the routine holds its own pointer to the
  // dialogue, taken by value.
  const DialogueLine& line = dialogue->lines[static_cast<std::size_t>(index)];
  const std::string text = SourceText(line);
  int count = 0;
  if (auto* label = dialogueText.get()) {
    label->SetText(text);
    label->ForceMeshUpdate();
    count = label->characterCount();
    label->SetAllGlyphAlpha(0);
    label->UpdateVertexColors();
  } else {
    count = engine::RichTextModel::Parse(text).characterCount();
  }
  // A negative speed counts as zero. With a step of zero both time checks below pass at once, so
  // the whole line shows and completes without waiting for a frame.
  const double step = std::max(0.0f, speed);
  const double start = engine::Time::time();
  int revealed = 0;
  for (;;) {
    const double elapsed = engine::Time::time() - start;
    // Fetched again on each pass, since the label may be destroyed while the routine waits; the
    // timing then goes on without it.
    auto* label = dialogueText.get();
    bool changed = false;
    // The number shown follows elapsed time, not frames, so one slow frame can reveal several. At
    // 0.03 s per character and 0.07 s elapsed, characters 0, 1 and 2 are shown: 2 x 0.03 = 0.06
    // has passed, 3 x 0.03 = 0.09 has not.
    for (; revealed < count && revealed * step <= elapsed + kTimeEpsilon; ++revealed) {
      if (label) RevealCharacter(*label, revealed);
      changed = true;
    }
    if (changed && label) label->UpdateVertexColors();
    // The last character shows one step before the line is ready: ten characters at 0.03 s are all
    // visible at 0.27 s, and the line completes at 0.30 s. With no characters it completes on the
    // first pass.
    if (revealed >= count && count * step <= elapsed + kTimeEpsilon) break;
    co_await engine::NextFrame{};
  }
  // Typing ends and the ready time is set before the notification, so a listener that reads the
  // state finds a finished line.
  _isTyping = false;
  SetActive(continueIndicator, true);
  MarkLineReady(index, line);
  Notificar(OnLineCompleted, "OnLineCompleted", index, line);
}

void DialogueManager::RevealCharacter(engine::RichTextLabel& label, int index) {
  const auto& glyphs = label.textInfo().glyphs();
  if (index < 0 || index >= static_cast<int>(glyphs.size())) return;
  // A glyph that is not visible still takes its step of typing time; only the alpha change is
  // skipped.
  if (glyphs[static_cast<std::size_t>(index)].visible) label.SetGlyphAlpha(index, 255);
}

void DialogueManager::CompleteLineInstantly() {
  // The routine must stop first, or it would go on revealing and report the same line complete a
  // second time.
  StopTyping();
  if (!_currentDialogue || _currentLineIndex < 0 ||
      _currentLineIndex >= static_cast<int>(_currentDialogue->lines.size()))
    return;
  const CharacterDialogueRef dialogue = _currentDialogue;
  const int index = _currentLineIndex;
  const DialogueLine& line = dialogue->lines[static_cast<std::size_t>(index)];
  if (auto* label = dialogueText.get()) {
    label->SetText(SourceText(line));
    label->ForceMeshUpdate();  // lays out with every glyph opaque
    label->UpdateVertexColors();
  }
  SetActive(continueIndicator, true);
  MarkLineReady(index, line);
  Notificar(OnLineCompleted, "OnLineCompleted", index, line);
}

void DialogueManager::MarkLineReady(int index, const DialogueLine& line) {
  // The wait is computed once, here. If the displayed text changes later, for instance to another
  // language, the new length counts only after ResetAutoAdvanceTimer.
  _lineReadyTime = engine::Time::unscaledTime();
  _lineWaitSeconds = AutoAdvanceSeconds(index, line);
}

void DialogueManager::StopTyping() {
  _typingRoutine.Stop();
  _typingRoutine = {};
  _isTyping = false;
}

// --- advancing and ending -----------------------------------------------------------

void DialogueManager::Advance() {
  if (!_dialogueActive) return;
  const std::int64_t frame = engine::Time::frameCount();
  if (frame == _dialogueStartFrame) return;  // the tap that started it never advances it
  // Two input sources that report the same tap in one frame advance once. UpdateAutoAdvance
  // records its frame here too, so a tap cannot add a second step to an automatic one.
  if (frame == _lastAdvanceFrame) return;
  const double now = engine::Time::unscaledTime();
  // With the default 0.08 s, a press 0.05 s after the last accepted one is dropped. A dropped
  // press does not prolong the wait, as the time is written only below.
  if (now - _lastAdvanceTime + kTimeEpsilon < minSecondsBetweenAdvances) return;
  _lastAdvanceFrame = frame;
  _lastAdvanceTime = now;
  // While a line is typing, an advance only completes it; moving on takes another one.
  if (_isTyping)
    CompleteLineInstantly();
  else
    NextLine();
}

void DialogueManager::NextLine() {
  if (!_currentDialogue) return;
  const int count = static_cast<int>(_currentDialogue->lines.size());
  ++_currentLineIndex;
  if (_currentLineIndex < count) {
    DisplayCurrentLine();
    return;
  }
  if (!RetencionVigente()) {
    EndDialogue();
    return;
  }
  _endHeld = true;
  // Steps back onto the last line so the index stays in range and the next advance meets the same
  // end check. With three lines it goes from 2 to 3 and back to 2.
  _currentLineIndex = count - 1;
  OnEndHeld.InvokeGuarded("[DialogueManager] OnEndHeld");
}

bool DialogueManager::RetencionVigente() const {
  // No condition, or one that throws, counts as no hold, so a failing hook cannot keep the
  // dialogue open.
  if (!EndHoldCondition) return false;
  try {
    return EndHoldCondition();
  } catch (const std::exception& ex) {
    LogHookFailure("EndHoldCondition", &ex);
  } catch (...) {
    LogHookFailure("EndHoldCondition", nullptr);
  }
  return false;
}

void DialogueManager::ForceEndDialogue() {
  if (_dialogueActive) EndDialogue();
}

void DialogueManager::ReleaseEndHold() {
  if (_endHeld && _dialogueActive && !RetencionVigente()) EndDialogue();
}

// The own view is hidden before listeners hear of the end, so a listener that
// starts the next dialogue keeps the panel and text it has just set.
void DialogueManager::EndDialogue() {
  StopTyping();
  // Makes a handle not yet stored stale: when typing finishes inside StartRoutine and a listener
  // ends the dialogue there, DisplayCurrentLine must not keep the finished routine.
  ++_lineGeneration;
  _dialogueActive = false;
  _endHeld = false;
  _lineReadyTime = -1;
  // Moved to a local so the listeners still receive the dialogue that ran, although the manager is
  // already idle and accepts a new start.
  CharacterDialogueRef ran = std::move(_currentDialogue);
  _currentDialogue = nullptr;
  HideDialoguePanel();
  Notificar(OnDialogueEnded, "OnDialogueEnded", ran);
}

void DialogueManager::HideDialoguePanel() {
  SetActive(dialoguePanel, false);
  SetActive(continueIndicator, false);
  if (auto* label = dialogueText.get()) {
    label->SetText({});
    label->ForceMeshUpdate();
  }
  if (auto* name = characterNameText.get()) {
    name->SetText({});
    name->ForceMeshUpdate();
  }
  if (auto* portrait = characterImage.get()) portrait->gameObject().SetActive(false);
}

void DialogueManager::RestartFromFirstLine() {
  if (!_dialogueActive) return;
  _endHeld = false;
  _currentLineIndex = 0;
  _lastAdvanceTime = engine::Time::unscaledTime();
  DisplayCurrentLine();
}

void DialogueManager::ResetAutoAdvanceTimer() {
  // Only a ready line has a wait to restart. The ready time is -1 while a line is typing and after
  // its auto-advance has fired, so the call then does nothing.
  if (!_dialogueActive || _lineReadyTime < 0 || !_currentDialogue) return;
  if (_currentLineIndex < 0 || _currentLineIndex >= static_cast<int>(_currentDialogue->lines.size())) return;
  MarkLineReady(_currentLineIndex, _currentDialogue->lines[static_cast<std::size_t>(_currentLineIndex)]);
}

// --- per frame -------------------------------------------------------------------------

void DialogueManager::Update() {
  if (_dialogueActive && _endHeld && !RetencionVigente()) EndDialogue();
  UpdateAutoAdvance();
}

void DialogueManager::UpdateAutoAdvance() {
  // A held end is left to the check in Update; without the _endHeld test here, a restarted timer
  // could run past the last line again.
  if (!autoAdvanceEnabled || !_dialogueActive || _endHeld || _isTyping || _lineReadyTime < 0) return;
  const double now = engine::Time::unscaledTime();
  const double elapsed = now - _lineReadyTime;
  const bool readingDone = elapsed + kTimeEpsilon >= _lineWaitSeconds;
  float voiceTime = 0, voiceLength = 0;
  bool goOn = readingDone;
  // With a voice, the line goes on when its reading time or its share of the voice is over,
  // whichever comes first, but not before the minimum hold. With the defaults, if that share ended
  // while the line was still being typed, the line goes on 0.6 s after it became ready.
  if (TryGetVoiceClock(voiceTime, voiceLength)) {
    if (elapsed + kTimeEpsilon < voicePacedMinHoldSeconds) return;
    goOn = readingDone || voiceTime + kTimeEpsilon >= VoiceEndOfLine(_currentLineIndex, voiceLength);
  }
  if (!goOn) return;
  // Cleared first, so this line cannot auto-advance again if NextLine holds the end and shows no
  // new line. Recording the frame and time puts the next manual advance under the same debounce,
  // so a tap made at that moment does not cut the new line short.
  _lineReadyTime = -1;
  _lastAdvanceFrame = engine::Time::frameCount();
  _lastAdvanceTime = now;
  NextLine();
}

// --- timing ------------------------------------------------------------------------------

std::string DialogueManager::DisplayedText(int index, const DialogueLine& line) const {
  if (DisplayTextProvider) {
    try {
      std::string shown = DisplayTextProvider(index, line);
      // An empty answer counts as no answer, and the source text is used.
      if (!shown.empty()) return shown;
    } catch (const std::exception& ex) {
      LogHookFailure("DisplayTextProvider", &ex);
    } catch (...) {
      LogHookFailure("DisplayTextProvider", nullptr);
    }
  }
  return SourceText(line);
}

std::size_t DialogueManager::ShownLength(int index, const DialogueLine& line) const {
  // Counts UTF-16 units, so a character beyond U+FFFF, such as most emoji, counts as two in both
  // the reading time and the voice split.
  return engine::Utf16Length(DisplayedText(index, line));
}

float DialogueManager::AutoAdvanceSeconds(int index, const DialogueLine& line) const {
  const float n = static_cast<float>(ShownLength(index, line));
  const float t = autoAdvanceBaseSeconds + autoAdvanceSecondsPerChar * n;
  // With the defaults, 20 units give 2.5 + 1.4 = 3.9 s, raised to 4; 100 units give 9.5 s; 200
  // units give 16.5 s, cut to 15. The inner max keeps the bounds in order when the maximum is set
  // below the minimum, since std::clamp requires that.
  return std::clamp(t, autoAdvanceMinSeconds, std::max(autoAdvanceMinSeconds, autoAdvanceMaxSeconds));
}

bool DialogueManager::TryGetVoiceClock(float& time, float& length) const {
  time = length = 0;
  if (!VoiceClock) return false;
  try {
    // A voice of 0.1 s or less counts as none. The two out values mean something only when the
    // result is true.
    return VoiceClock(time, length) && length > 0.1f;
  } catch (const std::exception& ex) {
    LogHookFailure("VoiceClock", &ex);
  } catch (...) {
    LogHookFailure("VoiceClock", nullptr);
  }
  return false;
}

float DialogueManager::VoiceEndOfLine(int index, float length) const {
  if (!_currentDialogue || index < 0 || index >= static_cast<int>(_currentDialogue->lines.size())) return 0;
  double total = 0, upTo = 0;
  const auto& lines = _currentDialogue->lines;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const auto n = static_cast<double>(ShownLength(static_cast<int>(k), lines[k]));
    total += n;
    if (static_cast<int>(k) <= index) upTo += n;
  }
  return total > 0 ? static_cast<float>(upTo * length / total) : 0.0f;
}

// --- notifications -----------------------------------------------------------------------

void DialogueManager::Notificar(engine::Event<CharacterDialogueRef>& ev, const char* name,
                                const CharacterDialogueRef& d) {
  ev.InvokeIsolated(std::string("[DialogueManager] ") + name, d);
}

void DialogueManager::Notificar(engine::Event<int, const DialogueLine&>& ev, const char* name, int index,
                                const DialogueLine& line) {
  ev.InvokeIsolated(std::string("[DialogueManager] ") + name, index, line);
}

}  // namespace kemu
