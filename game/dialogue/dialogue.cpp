/*
 * Types lines into a label and moves on by left clicks. StartDialogue resets the index and starts
 * a typing routine, and Update compares the label with the current line to tell whether a click
 * completes it or goes on. The label's text is thus the typing state, and no separate flag is
 * kept.
 */
#include "game/dialogue/dialogue.h"

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas/rich_text_model.h"
#include "game/core/scene_singleton.h"
#include "game/dialogue/code_point_typing.h"

namespace kemu {
namespace {

using Singleton = SceneSingleton<Dialogue>;

}  // namespace

Dialogue* Dialogue::Instance() { return Singleton::Instance(); }

void Dialogue::Awake() { Singleton::Claim(*this, SecondInstance::DestroysItsObject); }

void Dialogue::OnDestroy() { Singleton::Release(*this); }

void Dialogue::Start() { SetLabel({}); }

void Dialogue::StartDialogue() {
  index = 0;
  if (!textComponent.get()) {
    engine::Log::Warning("[Dialogue] No text label to type into: the dialogue does not start.");
    return;
  }
  TypeCurrentLine();
  engine::Log::Info("[Dialogue] Dialogue started.");
}

const std::string* Dialogue::CurrentLine() const {
  if (index < 0 || static_cast<std::size_t>(index) >= lines.size()) return nullptr;
  return &lines[static_cast<std::size_t>(index)];
}

void Dialogue::SetLabel(const std::string& text) {
  if (engine::RichTextLabel* label = textComponent.get()) label->SetText(text);
}

void Dialogue::TypeCurrentLine() {
  SetLabel({});
  if (const std::string* line = CurrentLine()) StartRoutine(TypeLine(*line));
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): a routine must own its text
engine::Routine Dialogue::TypeLine(std::string line) {
  std::string shown;
  for (const char32_t c : engine::DecodeUtf8(line)) {
    engine::AppendUtf8(shown, c);
    SetLabel(shown);
    co_await WaitAfterCodePoint(c, textSpeed);
  }
}

void Dialogue::Update() {
  if (!engine::Input::For(gameObject().engine()).GetMouseButtonDown(engine::MouseButton::Left)) return;
  const std::string* line = CurrentLine();
  const engine::RichTextLabel* label = textComponent.get();
  if (!line || !label) return;
  // An empty line matches as soon as it is current, so one click passes it.
  if (label->text() == *line) {
    NextLine();
    return;
  }
  // Stopped first, or the routine would put its partial text back over the whole line at its next
  // step.
  StopAllRoutines();
  SetLabel(*line);
}

void Dialogue::NextLine() {
  // With three lines, index 2 gives 3 >= 3 and closes; index 1 gives 2 and goes on.
  if (static_cast<std::size_t>(index) + 1 >= lines.size()) {
    gameObject().SetActive(false);
    return;
  }
  ++index;
  TypeCurrentLine();
}

}  // namespace kemu
