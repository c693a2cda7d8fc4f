/*
 * Exercises the per-class record of the current instance: who holds it when a second instance
 * wakes, and when it reads as absent. Probe claims the record in Awake and releases it in
 * OnDestroy, with the rule for a second instance chosen per test. The record is reached through
 * static calls and so is shared by the tests, which makes its clearing part of what is checked.
 */
#include "game/core/scene_singleton.h"

#include <gtest/gtest.h>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "tests/support/test_world.h"

namespace kemu {
namespace {

// A scene singleton as the game's are written: it claims the record when it
// wakes and forgets it when destroyed.
struct Probe : engine::Component {
  // The rule comes in through the constructor because Awake already needs it for the claim.
  explicit Probe(SecondInstance rule) : rule(rule) {}
  void Awake() override { claimed = SceneSingleton<Probe>::Claim(*this, rule); }
  // Duplicates run this too when they are destroyed, so Release must ignore a caller that does not
  // hold the record; otherwise a rejected second instance would erase the first.
  void OnDestroy() override { SceneSingleton<Probe>::Release(*this); }
  SecondInstance rule;
  bool claimed = false;
};

using Singleton = SceneSingleton<Probe>;

TEST(SceneSingletonTest, ASecondInstanceFollowsItsClassRule) {
  struct Case {
    const char* name;
    SecondInstance rule;
    bool secondIsInstance, secondObjectStays, secondComponentStays;
  };
  const Case cases[] = {
      {"its whole object goes", SecondInstance::DestroysItsObject, false, false, false},
      {"only the component goes", SecondInstance::DestroysItself, false, true, false},
      {"it takes over", SecondInstance::TakesOver, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestWorld w;
    engine::GameObject* firstObject = w.engine().CreateObject("Primero");
    Probe* first = firstObject->AddComponent<Probe>(c.rule);
    ASSERT_TRUE(first->claimed);
    engine::GameObject* secondObject = w.engine().CreateObject("Segundo");
    Probe* second = secondObject->AddComponent<Probe>(c.rule);
    // The result is known before any frame runs, because adding the component already wakes it;
    // the destruction that the rule asks for shows only after the step.
    EXPECT_EQ(second->claimed, c.secondIsInstance);
    // The second component may be gone after the step. The raw pointer is then only compared,
    // never followed, and the Ref tells whether it survived.
    engine::Ref<Probe> secondRef(second);
    w.Step();
    EXPECT_EQ(Singleton::Instance(), c.secondIsInstance ? second : first);
    EXPECT_EQ(w.engine().Find("Segundo") != nullptr, c.secondObjectStays);
    EXPECT_EQ(secondRef.isValid(), c.secondComponentStays);
    EXPECT_NE(w.engine().Find("Primero"), nullptr) << "the first one is never touched";
  }
}

TEST(SceneSingletonTest, TheInstanceReadsAbsentOnceItsComponentOrItsEngineIsGone) {
  {
    test::TestWorld w;
    Probe* first = w.engine().CreateObject("Primero")->AddComponent<Probe>(SecondInstance::DestroysItsObject);
    w.engine().Destroy(&first->gameObject());
    EXPECT_EQ(Singleton::Instance(), first) << "destruction takes effect at the end of the frame";
    w.Step();
    EXPECT_EQ(Singleton::Instance(), nullptr);
    Probe* next = w.engine().CreateObject("Siguiente")->AddComponent<Probe>(SecondInstance::DestroysItsObject);
    EXPECT_TRUE(next->claimed) << "a dead instance blocks nobody";
    // One that is not the instance forgets nothing when it goes.
    Probe* duplicate = w.engine().CreateObject("Duplicado")->AddComponent<Probe>(SecondInstance::DestroysItself);
    // Called by hand while the duplicate still exists, to show that a release from a non-holder
    // leaves the record alone.
    Singleton::Release(*duplicate);
    EXPECT_EQ(Singleton::Instance(), next);
    Singleton::Set(nullptr);
    // Under this rule a recorded live instance would refuse the claim, and "Siguiente" is still
    // alive, so success proves the record was emptied.
    Probe* untracked = w.engine().CreateObject("Otro")->AddComponent<Probe>(SecondInstance::DestroysItsObject);
    EXPECT_TRUE(untracked->claimed) << "Set(nullptr) forgets the record";
  }
  EXPECT_EQ(Singleton::Instance(), nullptr) << "the engine that held it shut down";
}

}  // namespace
}  // namespace kemu
