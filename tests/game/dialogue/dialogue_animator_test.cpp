// The canvas dialogue panel coming and going with the manager's dialogues,
// and the portrait's dip at each line, on the game clock.

#include "game/dialogue/dialogue_animator.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas/canvas_group.h"
#include "engine/ui/canvas/graphic.h"
#include "engine/ui/canvas/rect_transform.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu {
namespace {

using test::MakeDialogue;

constexpr double kFrame = 0.01;
// Away from the origin, so a panel wrongly put back at zero would not pass for one at rest.
const engine::Vector2 kRest{10, 100};

class DialogueAnimatorTest : public test::DialogueFixture {
 protected:
  DialogueAnimator* animator = nullptr;
  engine::CanvasGroup* group = nullptr;
  engine::RectTransform* rt = nullptr;

  void SetUp() override {
    DialogueFixture::SetUp();
    engine::GameObject* o = w.engine().CreateObject("CanvasPanel");
    rt = o->AddComponent<engine::RectTransform>();
    // Set before the first step, since the animator takes its rest position when it starts.
    rt->anchoredPosition = kRest;
    group = o->AddComponent<engine::CanvasGroup>();
    animator = o->AddComponent<DialogueAnimator>();
    w.Step(kFrame);  // the animator starts: rest position taken, bound to the manager
  }
  // A failed assertion leaves only this helper, so the calling test would go on without a
  // dialogue.
  void Start() { ASSERT_TRUE(m->StartDialogue(MakeDialogue({"Hola", "Adios"}))); }
  void ExpectAtRest(const char* what) {
    SCOPED_TRACE(what);
    // Compared without tolerance: the show must land on its exact end values, or small errors
    // could add up over many dialogues.
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_EQ(rt->anchoredPosition, kRest);
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(group->blocksRaycasts);
  }
};

TEST_F(DialogueAnimatorTest, AShowRisesAndFadesInAndAHideCutShortByAShowStillEndsAtRest) {
  EXPECT_EQ(group->alpha, 0.0f) << "invisible from creation";
  Start();
  w.StepFor(0.1, kFrame);
  EXPECT_GT(group->alpha, 0.0f);
  EXPECT_LT(group->alpha, 1.0f);
  EXPECT_LT(rt->anchoredPosition.y, kRest.y);
  EXPECT_GT(rt->anchoredPosition.y, kRest.y - animator->slideDistance);
  EXPECT_FALSE(group->interactable) << "no pointers while showing";
  w.StepFor(0.2, kFrame);
  ExpectAtRest("shown");

  m->ForceEndDialogue();
  w.StepFor(0.1, kFrame);
  // The hide is stopped in the middle, so the next show meets a panel that is half faded and off
  // its rest position.
  const float partway = group->alpha;
  EXPECT_GT(partway, 0.0f);
  EXPECT_LT(partway, 1.0f);
  EXPECT_FALSE(group->interactable);

  Start();  // cuts the hide short: the show runs in full, from below the rest position
  // No frame has passed since Start, so the show itself must drop the partial alpha at once
  // instead of continuing from it.
  EXPECT_LT(group->alpha, 0.01f);
  EXPECT_NEAR(rt->anchoredPosition.y, kRest.y - animator->slideDistance, 0.3f);
  w.StepFor(0.3, kFrame);
  ExpectAtRest("shown again");

  m->ForceEndDialogue();
  w.StepFor(0.3, kFrame);
  EXPECT_EQ(group->alpha, 0.0f);
  // A finished hide leaves the panel slideDistance below rest, the same place a show begins from.
  EXPECT_NEAR(rt->anchoredPosition.y, kRest.y - animator->slideDistance, 1e-4f);
  EXPECT_FALSE(group->interactable) << "stays off until the next show";
}

TEST_F(DialogueAnimatorTest, TenDialoguesLeaveTheShownPanelWhereTheFirstLeftIt) {
  // Were the rest position taken again from wherever the panel stood, each hide cut short would
  // shift it, and a later round would fail.
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    Start();
    w.StepFor(0.3, kFrame);
    ExpectAtRest("shown");
    m->ForceEndDialogue();
    w.StepFor(i % 2 == 0 ? 0.05 : 0.3, kFrame);  // half the hides are cut short
  }
}

TEST_F(DialogueAnimatorTest, EachLineDipsAnActivePortraitOutAndBackIn) {
  auto* portrait = w.engine().CreateObject("Portrait")->AddComponent<engine::Image>();
  // The three colour values differ, so the checks below can tell that the dip changes alpha and
  // leaves the tint alone.
  portrait->color = {0.2f, 0.4f, 0.6f, 1};
  animator->portraitImage = portrait;
  Start();
  w.StepFor(0.07, kFrame);
  EXPECT_LT(portrait->color.a, 0.1f) << "out over half of portraitFade";
  EXPECT_EQ(portrait->color.r, 0.2f);
  // Now 0.12 s into the line, the portrait is on its way back in; at 0.22 s it must be fully
  // opaque.
  w.StepFor(0.05, kFrame);
  EXPECT_GT(portrait->color.a, 0.3f);
  EXPECT_LT(portrait->color.a, 1.0f);
  w.StepFor(0.1, kFrame);
  EXPECT_EQ(portrait->color.a, 1.0f);
  EXPECT_EQ(portrait->color.b, 0.6f);

  // Alpha was left at 1 by the finished dip, so finding 1 later shows that the new line did not
  // touch it.
  portrait->gameObject().SetActive(false);
  m->ForceEndDialogue();
  Start();
  w.StepFor(0.07, kFrame);
  EXPECT_EQ(portrait->color.a, 1.0f) << "an inactive portrait does not dip";
}

TEST_F(DialogueAnimatorTest, ListensOnceAndNotWhileDisabled) {
  animator->SetEnabled(false);
  animator->SetEnabled(true);
  // Off, on and off again: a subscription left over from the second enable would still show the
  // panel.
  animator->SetEnabled(false);
  Start();
  w.StepFor(0.3, kFrame);
  EXPECT_EQ(group->alpha, 0.0f) << "disabled: deaf";
  // Ended while the animator is still disabled, so the next Start is a new dialogue that it hears
  // from the beginning.
  m->ForceEndDialogue();
  animator->SetEnabled(true);
  // Enabling twice in a row must not subscribe twice, which the count at the end confirms.
  animator->SetEnabled(true);
  Start();
  w.StepFor(0.3, kFrame);
  ExpectAtRest("enabled again");
  EXPECT_EQ(m->OnDialogueStarted.Count(), 2u) << "the fixture's recorder and the animator, once";
}

}  // namespace
}  // namespace kemu
