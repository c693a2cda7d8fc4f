// A route building's run-time state and the dialogue it speaks: a speaking
// component on the building or an active child wins over the definition's
// dialogue (also when it holds none), and a dialogue start counts only when
// the dialogue really runs.

#include "game/routes/route_building_instance.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/dialogue/interactive_dialogue.h"
#include "game/map/geo_anchored_building.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu {
namespace {

struct RouteBuildingInstanceTest : test::DialogueFixture {
  std::shared_ptr<BuildingDefinition> definition = std::make_shared<BuildingDefinition>();
  CharacterDialogueRef own = test::MakeDialogue({"Bienvenidos a la catedral."}, "Aurelia");
  engine::GameObject* building = nullptr;
  RouteBuildingInstance* instance = nullptr;

  // The base SetUp goes first because the lines below use members that come from it. Init gets no
  // anchor here; the flags test calls it again with one.
  void SetUp() override {
    DialogueFixture::SetUp();
    definition->buildingId = "catedral";
    definition->dialogue = own;
    building = w.engine().CreateObject("catedral");
    instance = building->AddComponent<RouteBuildingInstance>();
    instance->Init(definition, m, nullptr);
  }
  // Adds a new component on each call; a null dialogue is allowed and gives a speaker that has
  // nothing to say.
  InteractiveDialogue* SpeakerOn(engine::GameObject* o, CharacterDialogueRef d) {
    auto* speaker = o->AddComponent<InteractiveDialogue>();
    speaker->dialogueData = std::move(d);
    return speaker;
  }
};

// Walks through the order of choice: the definition's dialogue, then an active child's, then the
// definition's again once the child is inactive, and last the building's own component, which
// counts even while disabled and empty.
TEST_F(RouteBuildingInstanceTest, ASpeakingComponentWinsOverTheDefinitionWhateverItHolds) {
  EXPECT_EQ(instance->ResolveDialogue(), own);
  engine::GameObject* child = w.engine().CreateObject("Anfitrion", &building->transform());
  const CharacterDialogueRef childs = test::MakeDialogue({"Hola."}, "Hija");
  SpeakerOn(child, childs);
  EXPECT_EQ(instance->ResolveDialogue(), childs);
  child->SetActive(false);
  EXPECT_EQ(instance->ResolveDialogue(), own) << "an inactive child does not speak";

  InteractiveDialogue* onBuilding = SpeakerOn(building, nullptr);
  onBuilding->SetEnabled(false);
  EXPECT_EQ(instance->ResolveDialogue(), nullptr) << "a disabled one on the object is found, and it holds none";
  // A null result is final, with no falling back to the definition, so nothing starts.
  EXPECT_FALSE(instance->TryPlayDialogue());
  EXPECT_FALSE(m->IsDialogueActive());
}

TEST_F(RouteBuildingInstanceTest, TryPlayDialogueIsTrueOnlyWhenTheDialogueRuns) {
  ASSERT_TRUE(instance->TryPlayDialogue());
  EXPECT_EQ(m->currentDialogue(), own);
  EXPECT_FALSE(instance->TryPlayDialogue()) << "the manager drops a start while a dialogue runs";
  // Without this the running dialogue would also block the StartDialogue further down.
  m->ForceEndDialogue();

  SpeakerOn(building, test::MakeDialogue({"Soy el anfitrion."}, "Bruno"));
  // Started directly, so a dialogue is running when the building tries. The result must tell
  // whether the building's own start took, not whether some dialogue is active.
  ASSERT_TRUE(m->StartDialogue(own));
  EXPECT_FALSE(instance->TryPlayDialogue()) << "the speaking component's start was dropped too";
}

TEST_F(RouteBuildingInstanceTest, TryPlayDialogueIsFalseWithoutADialogueOrAManager) {
  RouteBuildingInstance* bare = w.engine().CreateObject("bare")->AddComponent<RouteBuildingInstance>();
  EXPECT_FALSE(bare->TryPlayDialogue()) << "no definition";
  auto silent = std::make_shared<BuildingDefinition>();
  bare->Init(silent, nullptr, nullptr);
  EXPECT_FALSE(bare->TryPlayDialogue()) << "a definition without dialogue";
  w.engine().Destroy(&m->gameObject());
  // A step lets the destroy take effect before the instance is asked again.
  w.Step();
  EXPECT_FALSE(instance->TryPlayDialogue()) << "no dialogue manager";
}

TEST_F(RouteBuildingInstanceTest, FlagsFollowProgressRestartsAndStoredVisits) {
  auto* anchor = building->AddComponent<GeoAnchoredBuilding>();
  // A second Init on the same instance replaces the missing anchor of SetUp.
  instance->Init(definition, m, anchor);
  EXPECT_EQ(instance->Anchor.get(), anchor);
  EXPECT_EQ(instance->Owner.get(), m);
  instance->MarkDialogueShown();
  instance->MarkVisited();
  // Visited and shown are separate flags: loading stored progress writes only the first, in either
  // direction, while a restart clears both.
  instance->SetVisitedSilently(false);
  EXPECT_FALSE(instance->IsVisited);
  EXPECT_TRUE(instance->DialogueAlreadyShown) << "stored progress leaves the dialogue flag";
  instance->SetVisitedSilently(true);
  instance->ResetForRestart();
  EXPECT_FALSE(instance->IsVisited);
  EXPECT_FALSE(instance->DialogueAlreadyShown);

  building->AddComponent<RouteBuildingInstance>();
  // After one step a single component is left of the two.
  w.Step();
  EXPECT_EQ(building->GetComponents<RouteBuildingInstance>().size(), 1u) << "one per object";
}

}  // namespace
}  // namespace kemu
