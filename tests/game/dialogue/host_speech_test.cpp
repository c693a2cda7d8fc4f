/*
 * Lets a host say a single line given by a text key and follows that line from start to end.
 * SpeakKey builds a runtime dialogue, registers it with a connector under the host, adding one if
 * there is none, and starts it on the manager. At the end the callback runs and the dialogue is
 * dropped, while the connector stays. A refused start adds no connector and never calls back. The
 * last test covers how a speaker's name is found.
 */
#include "game/dialogue/host_speech.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/dialogue/character_animation_dialogue_connector.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"

namespace kemu::test {
namespace {

// A shipped UI string with one argument.
constexpr const char* kKey = "ruta.err_tope_diario";
// The shipped text with "20" filled in for its argument; the tests compare it word for word.
constexpr const char* kMessage = "Se alcanzo el limite diario de 20 rutas en este telefono.";

struct HostSpeechTest : DialogueFixture {
  engine::GameObject* host = nullptr;
  engine::Animator* animator = nullptr;  // on the host's model, a child
  int finished = 0;

  void SetUp() override {
    DialogueFixture::SetUp();
    m->defaultTextSpeed = 0;
    m->autoAdvanceEnabled = false;
    host = w.engine().CreateObject("Anfitriona");
    // The animator sits on a child, so the connector has to look below the host to find it.
    animator = AddTalkingAnimator(w.engine().CreateObject("Modelo", &host->transform()));
  }
  bool Speak(const std::string& key = kKey) {
    return HostSpeech::SpeakKey(host, "Luna", "anfitrion.luna", key, {"20"}, [this] { ++finished; });
  }
  void EndRunningDialogue() {
    w.Step(0.1);
    m->Advance();
    w.Step(0.1);
    m->Advance();
  }
};

TEST_F(HostSpeechTest, RefusedStartsCreateNothingAndNeverCallBack) {
  struct Case {
    const char* what;
    std::string key;
    bool otherRunning;
  };
  const Case cases[] = {{"empty key", "", false}, {"a dialogue runs", kKey, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.otherRunning) m->StartDialogue(MakeDialogue({"hablo yo"}, "Amaru"));
    EXPECT_FALSE(Speak(c.key));
    // The argument true takes in inactive objects, so a connector anywhere under the host would be
    // found.
    EXPECT_EQ(host->GetComponentInChildren<CharacterAnimationDialogueConnector>(true), nullptr);
    if (c.otherRunning) {
      EXPECT_EQ(m->currentDialogue()->characterName, "Amaru") << "the running dialogue is untouched";
      EndRunningDialogue();
      ASSERT_FALSE(m->IsDialogueActive());
    }
    // Gives a late callback the chance to show itself.
    w.StepFrames(3);
    EXPECT_EQ(finished, 0);
  }
}

TEST(HostSpeechAloneTest, WithoutAManagerTheHostCannotSpeak) {
  TestWorld bare;
  engine::GameObject* alone = bare.engine().CreateObject("Anfitriona");
  bool called = false;
  EXPECT_FALSE(HostSpeech::SpeakKey(alone, "Luna", "", kKey, {}, [&] { called = true; }));
  EXPECT_FALSE(called);
}

TEST_F(HostSpeechTest, TheHostSpeaksARuntimeLineThroughAConnectorAddedForIt) {
  ASSERT_TRUE(Speak());
  auto* connector = host->GetComponent<CharacterAnimationDialogueConnector>();
  ASSERT_NE(connector, nullptr) << "added to the host itself";
  EXPECT_TRUE(connector->runtimeManaged());
  EXPECT_TRUE(animator->GetBool("IsTalking")) << "it took the model's animator";

  CharacterDialogueRef spoken = m->currentDialogue();
  ASSERT_NE(spoken, nullptr);
  EXPECT_EQ(spoken->id, "DialogoRuntime_Luna");
  EXPECT_EQ(spoken->characterName, "Luna");
  EXPECT_EQ(spoken->characterNameKey, "anfitrion.luna");
  EXPECT_TRUE(spoken->isInformational);
  EXPECT_EQ(spoken->characterSprite, nullptr);
  ASSERT_EQ(spoken->lines.size(), 1u);
  EXPECT_EQ(spoken->lines[0].text, kMessage);
  EXPECT_EQ(spoken->lines[0].emotion, DialogueEmotion::Neutral);
  EXPECT_EQ(spoken->lines[0].textKey, kKey);
  EXPECT_EQ(spoken->lines[0].textArgs, std::vector<std::string>{"20"});
  // With neither name nor key the id falls back to Anfitrion.
  EXPECT_EQ(HostSpeech::BuildRuntimeDialogue("", "", "x", "k", {})->id, "DialogoRuntime_Anfitrion");

  // A listener added after the speech still sees the runtime dialogue whole
  // when it hears of the end; it is gone once every listener has run.
  std::weak_ptr<const CharacterDialogueSO> watch = spoken;
  std::string seenByLater;
  m->OnDialogueEnded.Subscribe([&](CharacterDialogueRef ended) {
    if (ended && !ended->lines.empty()) seenByLater = ended->id + ": " + ended->lines[0].text;
  });
  // This listener was added after the speech began, so the speech's own callback has run before it
  // and the count is already 1.
  m->OnDialogueEnded.Subscribe([&](CharacterDialogueRef) { EXPECT_EQ(finished, 1) << "already called back"; });
  EndRunningDialogue();
  EXPECT_FALSE(m->IsDialogueActive());
  EXPECT_EQ(seenByLater, std::string("DialogoRuntime_Luna: ") + kMessage);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(connector->IsOwnDialogue(spoken)) << "unregistered";
  // Releases the test's own reference; while it is held the weak pointer could not expire.
  spoken.reset();
  EXPECT_TRUE(watch.expired()) << "dropped at its end";

  // The connector stays, and ignores the other characters' dialogues.
  w.StepFor(1.0);
  // The talking state must be over first, or the check after the next dialogue would prove
  // nothing.
  ASSERT_FALSE(animator->GetBool("IsTalking"));
  m->StartDialogue(MakeDialogue({"soy otra"}, "Amaru"));
  w.StepFrames(5);
  EXPECT_FALSE(animator->GetBool("IsTalking"));
  EXPECT_EQ(host->GetComponents<CharacterAnimationDialogueConnector>().size(), 1u);
  EXPECT_EQ(finished, 1);
}

TEST_F(HostSpeechTest, AnExistingConnectorOfTheHostSpeaks) {
  // The connector sits on the model, not on the host, and must be found there; the count of 1
  // below shows that no second one was added.
  auto* own = host->transform().children()[0]->gameObject().AddComponent<CharacterAnimationDialogueConnector>();
  own->ownDialogue = MakeDialogue({"bienvenida"}, "Luna");
  ASSERT_TRUE(Speak());
  EXPECT_EQ(host->GetComponentsInChildren<CharacterAnimationDialogueConnector>(true).size(), 1u);
  EXPECT_TRUE(animator->GetBool("IsTalking"));
  EXPECT_TRUE(own->IsOwnDialogue(m->currentDialogue()));
}

TEST_F(HostSpeechTest, ResolvesTheSpeakersName) {
  auto named = MakeDialogue({"hola"}, "Amaru");
  auto unnamed = MakeDialogue({"hola"}, "");
  // The name comes from the dialogue first, then from a dialogue of the host's connector, and last
  // from the fallback passed in.
  EXPECT_EQ(HostSpeech::ResolveSpeakerName(host, named.get(), "Anfitrion"), "Amaru");
  EXPECT_EQ(HostSpeech::ResolveSpeakerName(nullptr, unnamed.get(), "Anfitrion"), "Anfitrion");
  EXPECT_EQ(HostSpeech::ResolveSpeakerName(host, nullptr, "Anfitrion"), "Anfitrion") << "no connector";
  auto* connector = host->AddComponent<CharacterAnimationDialogueConnector>();
  // Only the extra list is filled, so a name found there shows that it is searched too.
  connector->ownDialoguesExtra = {MakeDialogue({"hola"}, "Luna")};
  host->SetActive(false);
  EXPECT_EQ(HostSpeech::ResolveSpeakerName(host, unnamed.get(), "Anfitrion"), "Luna") << "inactive ones count";
}

}  // namespace
}  // namespace kemu::test
