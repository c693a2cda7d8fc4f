#include "game/dialogue/dialogue_camera_director.h"

#include "game/core/scene_singleton.h"

namespace kemu {

DialogueCameraDirector* DialogueCameraDirector::Instance() { return SceneSingleton<DialogueCameraDirector>::Instance(); }

engine::Transform* DialogueCameraDirector::HablanteActual() const { return focusActive ? liveSpeaker.get() : nullptr; }

bool DialogueCameraDirector::ControlaLaCamara() const {
  return focusActive || cameraOverrideActive || secuencia.IsRunning();
}

void DialogueCameraDirector::HandleDialogueStarted(const CharacterDialogueRef&) {}
void DialogueCameraDirector::HandleDialogueEnded(const CharacterDialogueRef&) {}
void DialogueCameraDirector::ApplyOverrides() {}
void DialogueCameraDirector::SetMapOrbitEnabled(bool) {}

void DialogueCameraDirector::Awake() { SceneSingleton<DialogueCameraDirector>::Claim(*this, SecondInstance::DestroysItsObject); }
void DialogueCameraDirector::OnEnable() {}
void DialogueCameraDirector::Start() {}
void DialogueCameraDirector::Update() {}
void DialogueCameraDirector::OnDisable() {}
void DialogueCameraDirector::OnDestroy() { SceneSingleton<DialogueCameraDirector>::Release(*this); }

}  // namespace kemu
