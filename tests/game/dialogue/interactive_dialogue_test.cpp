/*
 * Walks tagged objects into a host's trigger zone and checks when its dialogue starts. A collider
 * tagged Player that enters the zone sets the range flag and, with autoStartOnTrigger on, starts
 * the dialogue on the manager; with it off, TryStartDialogue has to be called. The other tests
 * leave out the dialogue, the trigger or the manager and expect a warning that names what is
 * missing.
 */
#include "game/dialogue/interactive_dialogue.h"

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu::test {
namespace {

// A host with a trigger 4 units wide at the origin; walkers come from x = 10.
struct InteractiveDialogueTest : DialogueFixture {
  engine::GameObject* host = nullptr;
  InteractiveDialogue* speaker = nullptr;
  engine::BoxCollider* zone = nullptr;

  void SetUp() override {
    DialogueFixture::SetUp();
    host = w.engine().CreateObject("Anfitrion");
    zone = host->AddComponent<engine::BoxCollider>();
    // The zone reaches from -2 to 2 on each axis, so x = 1 is inside and a walker's first place at
    // x = 10 is well outside.
    zone->size = {4, 4, 4};
    zone->isTrigger = true;
    speaker = host->AddComponent<InteractiveDialogue>();
    speaker->dialogueData = MakeDialogue({"Bienvenidos a la catedral"}, "Luna");
    w.Step();
  }
  engine::GameObject* Walker(const char* tag) {
    engine::GameObject* o = w.engine().CreateObject(tag);
    o->SetTag(tag);
    o->transform().SetPosition({10, 0, 0});
    o->AddComponent<engine::SphereCollider>();
    return o;
  }
};

TEST_F(InteractiveDialogueTest, ThePlayerWalkingInStartsTheDialogueAndOthersDoNot) {
  engine::GameObject* dog = Walker("Untagged");
  dog->transform().SetPosition({0, 0, 0});
  w.Step();
  EXPECT_FALSE(speaker->IsPlayerInRange());
  EXPECT_FALSE(m->IsDialogueActive()) << "only the player's collider counts";

  engine::GameObject* player = Walker("Player");
  w.Step();
  player->transform().SetPosition({1, 0, 0});
  w.Step();
  EXPECT_TRUE(speaker->IsPlayerInRange());
  EXPECT_EQ(m->currentDialogue(), speaker->DialogueData());
  m->ForceEndDialogue();
  // The start hangs on entering, not on being inside, so these frames must pass without a
  // dialogue.
  w.StepFrames(5);
  EXPECT_FALSE(m->IsDialogueActive()) << "staying inside starts nothing again";

  // Leaving first makes the walk back in a new entry.
  player->transform().SetPosition({10, 0, 0});
  w.Step();
  EXPECT_FALSE(speaker->IsPlayerInRange());

  speaker->autoStartOnTrigger = false;
  player->transform().SetPosition({0, 0, 0});
  w.Step();
  EXPECT_TRUE(speaker->IsPlayerInRange());
  EXPECT_FALSE(m->IsDialogueActive()) << "only asked for";
  EXPECT_TRUE(speaker->TryStartDialogue());
  EXPECT_FALSE(speaker->TryStartDialogue()) << "the manager drops a second start";
}

TEST_F(InteractiveDialogueTest, MissingPiecesAreNamed) {
  engine::GameObject* bare = w.engine().CreateObject("Estatua");
  // Left as a plain collider and without a dialogue, to bring out both set-up warnings in one
  // step.
  bare->AddComponent<engine::BoxCollider>();
  auto* silent = bare->AddComponent<InteractiveDialogue>();
  w.Step();
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[InteractiveDialogue] Estatua: sin CharacterDialogueSO asignado"), 1);
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[InteractiveDialogue] Estatua: el Collider no es Trigger"), 1);
  EXPECT_FALSE(silent->TryStartDialogue());
  // This text differs from the set-up warning by its capital S and the full stop, so each is
  // counted by itself.
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[InteractiveDialogue] Estatua: Sin CharacterDialogueSO asignado."),
            1);
}

TEST(InteractiveDialogueAloneTest, WithoutAManagerItSaysSo) {
  engine::LogCapture log;
  TestWorld w;
  auto* speaker = w.engine().CreateObject("Anfitrion")->AddComponent<InteractiveDialogue>();
  // The dialogue is set, so the missing manager is what makes the start fail.
  speaker->dialogueData = MakeDialogue({"hola"});
  EXPECT_FALSE(speaker->TryStartDialogue());
  EXPECT_EQ(log.count(engine::LogLevel::Warning, "[InteractiveDialogue] Anfitrion: DialogueManager no encontrado."), 1);
}

}  // namespace
}  // namespace kemu::test
