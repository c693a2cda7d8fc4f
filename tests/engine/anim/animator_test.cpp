/*
 * Checks how an Animator keeps the parameters its controller declares: defaults, writes, triggers
 * that are used up, and the warnings for wrong names or types. The fixture gives each test a fresh
 * world with one animated object and captures the log, so the tests can count warnings as well as
 * read values back.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/scene/engine.h"
#include "tests/support/test_world.h"

namespace engine {
namespace {

struct AnimatorTest : ::testing::Test {
  LogCapture log;
  kemu::test::TestWorld w;
  Animator* anim = nullptr;
  void SetUp() override {
    anim = w.engine().CreateObject("Nubaro")->AddComponent<Animator>();
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "NubaroController";
    // The last value given is the default under test: Emotion starts at 2 and Speed at 1.5.
    controller->parameters = {{"IsRunning", AnimatorParameterType::Bool},
                              {"Emotion", AnimatorParameterType::Int, 0, 2},
                              {"Speed", AnimatorParameterType::Float, 1.5f},
                              {"Wave", AnimatorParameterType::Trigger}};
    anim->SetController(controller);
  }
};

TEST_F(AnimatorTest, DeclaredParametersHoldTheirValues) {
  EXPECT_TRUE(anim->HasParameter("IsRunning", AnimatorParameterType::Bool));
  EXPECT_FALSE(anim->HasParameter("IsRunning", AnimatorParameterType::Trigger));
  EXPECT_EQ(anim->GetInteger("Emotion"), 2);  // declared defaults
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 1.5f);
  anim->SetBool("IsRunning", true);
  anim->SetInteger("Emotion", 4);
  anim->SetTrigger("Wave");
  EXPECT_TRUE(anim->GetBool("IsRunning"));
  EXPECT_EQ(anim->GetInteger("Emotion"), 4);
  EXPECT_TRUE(anim->ConsumeTrigger("Wave"));
  // The first consume cleared the trigger, so one SetTrigger is seen once.
  EXPECT_FALSE(anim->ConsumeTrigger("Wave"));
  // Setting the very same controller again counts as a new one, so IsRunning, set to true above,
  // falls back to false.
  anim->SetController(anim->controller());  // a new controller starts from the defaults
  EXPECT_FALSE(anim->GetBool("IsRunning"));
  EXPECT_EQ(log.countContaining("[Animator]"), 0);
}

TEST_F(AnimatorTest, UndeclaredOrMistypedParameterWarnsOncePerNameAndChangesNothing) {
  // Three writes and the read below must add up to one warning for this name.
  for (int i = 0; i < 3; ++i) anim->SetBool("IsTalking", true);
  EXPECT_FALSE(anim->GetBool("IsTalking"));
  EXPECT_EQ(log.count(LogLevel::Warning, "'IsTalking' does not exist"), 1);
  anim->SetFloat("IsRunning", 1.0f);  // a Bool set as a Float
  anim->SetFloat("IsRunning", 1.0f);
  EXPECT_FALSE(anim->GetBool("IsRunning"));
  EXPECT_EQ(log.count(LogLevel::Warning, "'IsRunning' is a Bool"), 1);
  // One warning for each of the two names, both mentioning the object, so a log line can be traced
  // to its animator.
  EXPECT_EQ(log.count(LogLevel::Warning, "Nubaro"), 2);

  auto* bare = w.engine().CreateObject("Host")->AddComponent<Animator>();
  bare->SetTrigger("Wave");
  bare->SetTrigger("Wave");
  EXPECT_FALSE(bare->HasParameter("Wave", AnimatorParameterType::Trigger));
  // Without a controller the two SetTrigger calls and the HasParameter query share a single
  // warning.
  EXPECT_EQ(log.count(LogLevel::Warning, "has no controller"), 1);
}

}  // namespace
}  // namespace engine
