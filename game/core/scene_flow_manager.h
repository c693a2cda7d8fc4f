#pragma once
// The persistent service that remembers the scene a change came from, so
// that a minigame can go back to it. One per process, made on first use on
// a persistent object of its own.
//
// A manager placed anywhere else keeps to that: on a dedicated host (an
// object with no parent, no children and no components but scene-flow
// managers) it becomes the instance and survives scene changes; elsewhere it
// moves itself to a new "SceneFlowManager (persistente)" object and leaves
// its object as it was. A second one while an instance lives goes: with its
// object when that is a dedicated host, alone otherwise.

#include <string>

#include "engine/scene/component.h"

namespace kemu {

class SceneFlowManager : public engine::Component {
 public:
  static constexpr const char* NombreObjeto = "SceneFlowManager";
  static constexpr const char* NombreObjetoMovido = "SceneFlowManager (persistente)";

  // The one manager; made on a new persistent object when none lives.
  static SceneFlowManager& Instance();
  // The live manager or null, without making one.
  static SceneFlowManager* Existente();

  const std::string& PreviousScene() const { return previousScene_; }

  // Remembers the active scene's name, then loads `sceneName` in its place.
  void LoadScene(const std::string& sceneName);
  // Loads the scene remembered by the last LoadScene (which stays remembered);
  // a warning and nothing else when there is none.
  void ReturnToPreviousScene();
  void ReloadCurrentScene();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool EnHostDedicado() const;
  static SceneFlowManager& CrearEn(const char* nombre);

  std::string previousScene_;
};

}  // namespace kemu
