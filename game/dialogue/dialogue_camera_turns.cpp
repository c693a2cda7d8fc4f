// The dialogue camera's turns: the speaker faces the camera and turns back;
// the guide looks at another speaker, keeps looking, and turns back.
#include "game/dialogue/dialogue_camera_director.h"

namespace kemu {

void DialogueCameraDirector::IniciarGiroHaciaCamara(engine::Transform*, float) {}
void DialogueCameraDirector::AplicarGiroPersonaje() {}
void DialogueCameraDirector::TerminarGiroInmediato() {}
void DialogueCameraDirector::IniciarRegresoDeGiro() {}
void DialogueCameraDirector::FacePlayerToward(const engine::Transform*) {}
void DialogueCameraDirector::RestorePlayerRotation() {}
void DialogueCameraDirector::MantenerMiradaDeNubaro() {}
void DialogueCameraDirector::StartPlayerRotation(engine::Quaternion) {}
bool DialogueCameraDirector::AsegurarJugador() { return false; }
void DialogueCameraDirector::AvanzarRelojDeGiro() {}

}  // namespace kemu
