#pragma once
// The dialogue box of the map scene: a UI document (panel, portrait, name,
// typed line, continue indicator, a speaker button and four language buttons)
// showing whatever DialogueManager plays, in the chosen language, and the
// dialogue's voice: one clip per dialogue and language, started when the
// dialogue opens, paused and resumed by the speaker button, restarted only by
// a language change. While the voice plays all registered music is ducked to
// a quarter, the manager holds the dialogue's end and paces its automatic
// advance by the voice's clock.
//
// The scene object carries the document component (added before this one, so
// its elements exist when the box wakes); the box takes or adds an audio
// source and a KemuGainFilter on the same object. Elements are looked up by
// name once per enable; a missing one is not used.
//
// Voice states:
//   None     -> Playing   voice started (dialogue start or language change,
//                         clip present, speaker on)
//   Playing  -> Finished  the source stopped playing (manager told)
//   Playing  -> Paused    speaker off while the source plays (manager told)
//   Playing  -> Finished  speaker off after the source stopped (manager told)
//   Paused   -> Playing   speaker on, from the same position
//   None, Finished -> Playing  speaker on with a clip, not Raramuri
//   any      -> None      dialogue end, language change, Raramuri, disable
// The duck is open exactly while the state is Playing.
//
// Porting decision: the line is typed by code point, so the label never holds
// half a UTF-8 sequence; a character outside the basic plane takes two waits,
// because the authored typing speeds count UTF-16 units.
//
// Main thread only. Telling the manager of a voice change can end the dialogue
// synchronously (HandleDialogueEnded runs before the telling call returns).

#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/base/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/core/dialogue_language.h"
#include "game/dialogue/character_dialogue_so.h"

namespace engine {
class AudioSource;
class UIDocument;
class VisualElement;
}  // namespace engine

namespace kemu {

class DialogueManager;

class DialogueToolkitPresenter : public engine::Component {
 public:
  enum class VoiceState { None = 0, Playing = 1, Paused = 2, Finished = 3 };

  static constexpr const char* HiddenClass = "hidden";
  static constexpr const char* EmotionClassPrefix = "emotion-";
  static constexpr const char* MutedClass = "muted";
  static constexpr const char* ActiveLanguageClass = "active-language";
  // Panel units added on every side of a control for the tap hit test.
  static constexpr float ControlTapPaddingPixels = 18;
  // Recorded voices are quiet next to the music; the limiter keeps peaks below clipping.
  static constexpr float VoiceGain = 2.2f;
  static constexpr float VoiceDuck = 0.25f;
  static constexpr float FallbackTypeSpeed = 0.03f;

  // The scene's box; null when none lives.
  static DialogueToolkitPresenter* Instance();
  // A press at a screen point (pixels, origin bottom left) on one of the
  // box's controls performs the control's action and answers true; false
  // when no box exists or no control was hit (a tap on the panel advances).
  static bool TryHandleControlTap(float screenX, float screenY);
  // The same hit test without acting.
  static bool PointerSwallowedByDialogueUI(float screenX, float screenY);
  // The viewport height (0 bottom, 1 top) of the top edge of the visible
  // panel and portrait; false while the box is hidden.
  bool TryGetPanelTopViewportY(float& viewportY) const;

  // --- editor-set fields -----------------------------------------------------
  engine::Ref<engine::UIDocument> document;  // absent: the document on this object
  float overrideTypeSpeed = 0;               // seconds per character; > 0 wins over every other speed
  engine::AudioClipPtr lineVoiceClip;        // voice of a dialogue that has none of its own
  bool audioEnabledByDefault = true;         // the speaker state every dialogue opens with

  // --- read-outs ---------------------------------------------------------------
  VoiceState voiceState() const { return _voiceState; }
  bool audioEnabled() const { return _audioEnabled; }
  bool duckActivo() const { return _duckActivo; }
  bool isTyping() const { return _typingRoutine.IsRunning(); }
  const engine::AudioClipPtr& voiceClip() const { return _voiceClip; }
  engine::AudioSource* audioSource() const { return _audioSource.get(); }
  const CharacterDialogueRef& currentDialogue() const { return _currentDialogue; }
  int currentLineIndex() const { return _currentLineIndex; }
  // The name and the line as the box shows them now (empty without labels).
  std::string shownName() const;
  std::string shownText() const;

  // --- the manager's hooks -------------------------------------------------------
  bool VoiceHoldsDialogueEnd() const { return _voiceState == VoiceState::Playing; }
  std::string ResolveLineText(int index, const DialogueLine& line) const;
  bool TryGetVoiceClock(float& time, float& length) const;

  // --- listeners -------------------------------------------------------------------
  void HandleDialogueStarted(const CharacterDialogueRef& dialogue);
  void HandleDialogueEnded();
  void HandleLineStarted(int index, const DialogueLine& line);
  void HandleLineCompleted(int index, const DialogueLine& line);
  void HandleDialogueEndHeld();
  void HandleLanguageChanged(DialogueLanguage language);

  // The speaker button.
  void ToggleAudio();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Elements {
    engine::VisualElement* root = nullptr;
    engine::VisualElement* panel = nullptr;
    engine::VisualElement* portrait = nullptr;
    engine::VisualElement* characterName = nullptr;
    engine::VisualElement* dialogueText = nullptr;
    engine::VisualElement* continueIndicator = nullptr;
    engine::VisualElement* audioToggle = nullptr;
    engine::VisualElement* langEs = nullptr;
    engine::VisualElement* langEn = nullptr;
    engine::VisualElement* langDe = nullptr;
    engine::VisualElement* langRa = nullptr;
  };
  struct ClickBinding {
    engine::VisualElement* element = nullptr;
    engine::ListenerId id = 0;
  };
  enum class Control { None, Speaker, Spanish, English, German, Raramuri };

  // set-up and hooking (dialogue_toolkit_presenter.cpp)
  void TakeAudioSource();
  void LookUpElements();
  void BindClicks();
  void UnbindClicks();
  void Bind(engine::VisualElement* element, int slot, void (DialogueToolkitPresenter::*action)());
  void SubscribeToManager();
  void UnsubscribeFromManager();
  void SubscribeToLanguage();
  void UnsubscribeFromLanguage();
  void ShowBox(bool shown);
  void SetContinueVisible(bool visible);
  void SetLabel(engine::VisualElement* label, const std::string& text);
  void SetEmotion(DialogueEmotion emotion);
  float ResolveTypeSpeed(const DialogueLine& line) const;
  void StartTyping(std::string text, float speed);
  void StopTyping();
  engine::Routine TypeLine(std::string text, float speed);
  void OnPanelClicked();
  void OnSpeakerClicked();

  // voice and duck (dialogue_toolkit_presenter_voice.cpp)
  void PlayVoiceClip();
  engine::AudioClipPtr ResolveVoiceClip() const;
  void StartVoiceFromBeginning();
  void PauseVoice();
  void ResumeVoice();
  void DetenerVozYDuck();
  void IniciarVoiceDuck();
  void TerminarVoiceDuck();
  void StartVoiceWatch();
  engine::Routine VigilarFinDeVoz();
  void TellManagerVoiceChanged();

  // languages (dialogue_toolkit_presenter_language.cpp)
  void RefreshAudioToggle();
  void RefreshLanguageButtons();
  void SetLanguageFromButton(DialogueLanguage language);
  void OnSpanishClicked() { SetLanguageFromButton(DialogueLanguage::Spanish); }
  void OnEnglishClicked() { SetLanguageFromButton(DialogueLanguage::English); }
  void OnGermanClicked() { SetLanguageFromButton(DialogueLanguage::German); }
  void OnRaramuriClicked() { SetLanguageFromButton(DialogueLanguage::Raramuri); }
  bool SpeakerApplies() const;
  void RetypeCurrentLine();

  // hit tests and read-outs (dialogue_toolkit_presenter_hit_test.cpp)
  bool RootShown() const;
  Control ResolveControlTap(float screenX, float screenY) const;
  void Perform(Control control);

  static constexpr int kClickSlots = 6;

  Elements _el;
  ClickBinding _clicks[kClickSlots];
  engine::RoutineHandle _typingRoutine;
  bool _subscribed = false;
  std::string _typeBuilder;
  engine::Ref<engine::AudioSource> _audioSource;
  bool _audioEnabled = true;
  bool _duckActivo = false;
  engine::RoutineHandle _voiceDuckRoutine;
  VoiceState _voiceState = VoiceState::None;
  engine::AudioClipPtr _voiceClip;
  CharacterDialogueRef _currentDialogue;
  int _currentLineIndex = -1;
  bool _localizationSubscribed = false;
  engine::ListenerId _languageSub = 0;
  engine::Ref<DialogueManager> _manager;  // the manager hooked into
  bool _endHeldLogged = false;
  engine::ListenerId _managerSubs[5] = {};
};

}  // namespace kemu
