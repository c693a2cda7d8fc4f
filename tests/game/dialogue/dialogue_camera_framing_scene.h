#pragma once
// Scenes of boxes for the dialogue camera's geometry: a main camera, a
// director on an inactive object (its geometry runs, its sequences never do),
// boxes standing on their feet, a guide tagged "Player" and hosts at their
// buildings. No test framework here, so benchmarks build the same scenes.

#include <memory>
#include <string>
#include <utility>

#include "engine/render/builtin_meshes.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/game_object.h"
#include "game/dialogue/dialogue_camera_director.h"
#include "game/routes/building_definition.h"
#include "game/routes/route_building_instance.h"
#include "game/routes/route_host_character.h"

namespace kemu::test {

class FramingScene {
 public:
  explicit FramingScene(engine::Engine& e) : e_(e) {
    engine::GameObject* cam = e.CreateObject("Main Camera");
    cam->SetTag("MainCamera");
    camera_ = cam->AddComponent<engine::Camera>();
    engine::GameObject* holder = e.CreateObject("DialogueCameraDirector");
    holder->SetActive(false);
    director_ = holder->AddComponent<DialogueCameraDirector>();
  }

  DialogueCameraDirector& director() { return *director_; }
  engine::Camera& camera() { return *camera_; }

  // An object with nothing drawn, its origin at `feet`.
  engine::Transform& Vacio(const std::string& name, engine::Vector3 feet, engine::Transform* parent = nullptr) {
    engine::GameObject* o = e_.CreateObject(name, parent);
    o->transform().SetPosition(feet);
    return o->transform();
  }

  // A box of `size` standing on `feet`, turned `yaw` degrees: the object's
  // origin at its feet, the cube on a child "Malla" scaled to the size.
  engine::Transform& Caja(const std::string& name, engine::Vector3 feet, engine::Vector3 size,
                          engine::Transform* parent = nullptr, float yaw = 0, bool skinned = false) {
    engine::Transform& raiz = Vacio(name, feet, parent);
    raiz.SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    engine::GameObject* malla = e_.CreateObject("Malla", &raiz);
    malla->transform().SetLocalPosition({0, size.y * 0.5f, 0});
    malla->transform().SetLocalScale(size);
    const auto cube = engine::BuiltinMeshes::Get(engine::PrimitiveType::Cube);
    if (skinned) {
      malla->AddComponent<engine::SkinnedMeshRenderer>()->sharedMesh = cube;
    } else {
      malla->AddComponent<engine::MeshFilter>()->sharedMesh = cube;
      malla->AddComponent<engine::MeshRenderer>();
    }
    return raiz;
  }
  static engine::Renderer* RendererDe(const engine::Transform& caja) {
    return caja.gameObject().GetComponentInChildren<engine::Renderer>();
  }

  // The guide: a box tagged "Player".
  engine::Transform& Guia(engine::Vector3 feet, engine::Vector3 size) {
    engine::Transform& t = Caja("Nubaro", feet, size);
    t.gameObject().SetTag("Player");
    return t;
  }

  // A host `alto` high (2 wide) standing at a building whose definition is `def`.
  engine::Transform& Anfitrion(engine::Vector3 feet, float alto, BuildingDefinitionRef def) {
    engine::GameObject* edificio = e_.CreateObject("Edificio");
    edificio->AddComponent<RouteBuildingInstance>()->Definition = std::move(def);
    engine::Transform& host = Caja("Anfitrion", feet, {2, alto, 2});
    host.gameObject().AddComponent<RouteHostCharacter>()->building = edificio;
    return host;
  }

  // What a speaker's approach measures: the live speaker, its size, its settings.
  void Medir(engine::Transform& speaker) {
    director_->liveSpeaker = &speaker;
    director_->MedirHablante(&speaker);
    director_->LeerConfigCamara(&speaker);
  }

  // Where `punto` shows on screen (x, y) and at what depth (z) with the
  // camera at `pos`, turned `rot`, at the close-up's field of view.
  engine::Vector3 Vista(engine::Vector3 pos, engine::Quaternion rot, engine::Vector3 punto) {
    camera_->transform().SetPositionAndRotation(pos, rot);
    camera_->fieldOfView = director_->zoomFieldOfView;
    return camera_->WorldToViewportPoint(punto);
  }

 private:
  engine::Engine& e_;
  engine::Camera* camera_ = nullptr;
  DialogueCameraDirector* director_ = nullptr;
};

}  // namespace kemu::test
