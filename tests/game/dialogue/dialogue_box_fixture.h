#pragma once
// The map scene's dialogue box on a fresh engine: a manager without a view of
// its own, and the box's object with the shipped document and the box on it.
// Voices are clips made in memory (silence of a chosen length), so a test
// knows when one ends; the mixer's manual output renders them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/store/asset_reader.h"
#include "engine/ui/document/document_panel.h"
#include "engine/ui/document/ui_document.h"
#include "engine/ui/document/visual_element.h"
#include "game/core/kemu_audio_manager.h"
#include "game/core/localization_settings.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/dialogue/dialogue_toolkit_presenter.h"
#include "game/scenes/map_scene_routes.h"
#include "tests/game/dialogue/dialogue_test_fixture.h"
#include "tests/support/test_world.h"

namespace kemu::test {

inline engine::AudioClipPtr SilentClip(double seconds, const std::string& name = "voz_de_prueba") {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = name;
  clip->channels = 1;
  clip->sourceSampleRate = engine::kMixerSampleRate;
  clip->samples.assign(static_cast<std::size_t>(seconds * engine::kMixerSampleRate), 0.0f);
  return clip;
}

class DialogueBoxFixture : public ::testing::Test {
 protected:
  using VoiceState = DialogueToolkitPresenter::VoiceState;

  engine::LogCapture log;
  TestWorld w;
  DialogueManager* m = nullptr;
  engine::GameObject* boxObject = nullptr;
  engine::UIDocument* doc = nullptr;
  DialogueToolkitPresenter* box = nullptr;
  engine::AudioClipPtr voice = SilentClip(3.0);

  void SetUp() override {
    auto& e = w.engine();
    m = e.CreateObject("DialogueManager")->AddComponent<DialogueManager>();
    m->autoAdvanceEnabled = false;
    m->defaultTextSpeed = 0.05f;
    boxObject = e.CreateObject("DialogueBox");
    boxObject->SetActive(false);  // fields first, as the scene builder sets them
    doc = boxObject->AddComponent<engine::UIDocument>();
    doc->layoutPath = MapSceneRoutes::DocumentoDelCuadro;
    doc->styleSheets = {MapSceneRoutes::EstiloDelCuadro};
    box = boxObject->AddComponent<DialogueToolkitPresenter>();
    box->lineVoiceClip = voice;
    boxObject->SetActive(true);
    w.Step();
  }

  engine::VisualElement& E(std::string_view name) {
    engine::VisualElement* root = doc->rootVisualElement();
    engine::VisualElement* e = root ? root->Q(name) : nullptr;
    if (!e) throw std::runtime_error("no element " + std::string(name));
    return *e;
  }
  bool Hidden(std::string_view name) { return E(name).ClassListContains(DialogueToolkitPresenter::HiddenClass); }
  // As code set it, before the next layout resolves it.
  bool Displayed(std::string_view name) {
    const engine::VisualElement& e = E(name);
    return e.style().display.value_or(e.resolvedStyle().display) != engine::DisplayStyle::None;
  }
  double Now() const { return engine::Time::unscaledTime(); }

  // The shipped welcome: four lines with their English and German texts.
  CharacterDialogueRef Welcome() {
    auto loaded = engine::LoadAsset<CharacterDialogueSO>("KeMuDialogues/nubaro_bienvenida");
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    return loaded.asset;
  }
  // Starts `d` and lets the manager's advance debounce pass.
  void Start(const CharacterDialogueRef& d) {
    ASSERT_TRUE(m->StartDialogue(d));
    w.Step(0.1);
  }
  // Renders `seconds` of sound, then steps the frames the voice watch needs to see it.
  void Render(double seconds) {
    engine::AudioMixer::Of(w.engine()).RenderSecondsForTest(seconds);
    w.StepFrames(3);
  }
  void RenderPastVoice() { Render(box->voiceClip() ? box->voiceClip()->length() + 0.1 : 0.1); }
  // Shows every line until past the last (complete, then next).
  void AdvancePastLastLine() {
    for (int i = 0; i < 20 && m->IsDialogueActive() && !m->IsEndHeld(); ++i) {
      m->Advance();
      w.Step(0.1);
    }
  }
  int Ducks() const { return KemuAudioManager::duckConteo(); }
  engine::AudioSource& Source() { return *box->audioSource(); }
};

}  // namespace kemu::test
