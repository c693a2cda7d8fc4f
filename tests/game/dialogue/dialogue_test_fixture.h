#pragma once
// A map-scene-like dialogue set-up: a manager with its own view (panel, name,
// line text, continue indicator) on a fresh engine, and a recorder of its
// notifications with the unscaled time each came at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/base/log.h"
#include "engine/scene/time.h"
#include "engine/ui/canvas/rich_text_label.h"
#include "game/dialogue/dialogue_manager.h"
#include "tests/support/test_world.h"

namespace kemu::test {

inline std::shared_ptr<CharacterDialogueSO> MakeDialogue(const std::vector<std::string>& texts,
                                                         const std::string& speaker = "Nubaro") {
  auto d = std::make_shared<CharacterDialogueSO>();
  d->id = "test_" + speaker;
  d->characterName = speaker;
  for (const auto& t : texts) {
    DialogueLine line;
    line.text = t;
    d->lines.push_back(line);
  }
  return d;
}

// A character's animator, with the talking bool and the emotion int the
// speaking components look for.
inline engine::Animator* AddTalkingAnimator(engine::GameObject* character) {
  auto* animator = character->AddComponent<engine::Animator>();
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->name = "Personaje";
  controller->parameters = {{"IsTalking", engine::AnimatorParameterType::Bool},
                            {"Emotion", engine::AnimatorParameterType::Int}};
  animator->SetController(controller);
  return animator;
}

struct DialogueEvent {
  std::string what;  // "started", "ended", "line", "completed", "held"
  int index = -1;
  double time = 0;  // unscaled seconds
};

class DialogueFixture : public ::testing::Test {
 protected:
  engine::LogCapture log;
  TestWorld w;
  DialogueManager* m = nullptr;
  engine::GameObject* panel = nullptr;
  engine::GameObject* indicator = nullptr;
  engine::RichTextLabel* text = nullptr;
  engine::RichTextLabel* name = nullptr;
  std::vector<DialogueEvent> events;

  void SetUp() override {
    auto& e = w.engine();
    m = e.CreateObject("DialogueManager")->AddComponent<DialogueManager>();
    panel = e.CreateObject("DialoguePanel");
    text = e.CreateObject("Line", &panel->transform())->AddComponent<engine::RichTextLabel>();
    name = e.CreateObject("Name", &panel->transform())->AddComponent<engine::RichTextLabel>();
    indicator = e.CreateObject("Continue", &panel->transform());
    m->dialoguePanel = panel;
    m->dialogueText = text;
    m->characterNameText = name;
    m->continueIndicator = indicator;
    m->OnDialogueStarted.Subscribe([this](CharacterDialogueRef) { Record("started"); });
    m->OnDialogueEnded.Subscribe([this](CharacterDialogueRef) { Record("ended"); });
    m->OnLineStarted.Subscribe([this](int i, const DialogueLine&) { Record("line", i); });
    m->OnLineCompleted.Subscribe([this](int i, const DialogueLine&) { Record("completed", i); });
    m->OnEndHeld.Subscribe([this] { Record("held"); });
    w.Step();  // the manager's Start hides its view
  }

  void Record(const std::string& what, int index = -1) {
    events.push_back({what, index, engine::Time::unscaledTime()});
  }
  int Count(const std::string& what, int index = -1) const {
    int n = 0;
    for (const auto& e : events) n += e.what == what && (index < 0 || e.index == index) ? 1 : 0;
    return n;
  }
  // Unscaled time of the first matching event; -1 when none came.
  double TimeOf(const std::string& what, int index = -1) const {
    for (const auto& e : events)
      if (e.what == what && (index < 0 || e.index == index)) return e.time;
    return -1;
  }
  double Now() const { return engine::Time::unscaledTime(); }
};

}  // namespace kemu::test
