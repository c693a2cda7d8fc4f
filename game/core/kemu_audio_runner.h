#pragma once
// The persistent scene object that eases the music duck every frame. It is
// made on the first use of the volume model (KemuAudioManager::EnsureLoaded)
// and lives to the end of the run; a second runner destroys its own object.

#include "engine/scene/component.h"

namespace kemu {

class KemuAudioRunner : public engine::Component {
 public:
  static constexpr const char* NombreObjeto = "KemuAudioRunner";

  // Creates the "KemuAudioRunner" object unless a live runner exists. Without
  // a current engine there is no frame to ease in, and nothing is made.
  static void AsegurarInstancia();
  static KemuAudioRunner* instancia();

 protected:
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
};

}  // namespace kemu
