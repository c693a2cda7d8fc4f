#pragma once
// A map scene for dialogue-camera tests: a fresh engine on a manual clock
// with the main camera, the map (tagged "Map": view, tile set and an orbit
// that drives the camera, with a flat ground mesh as its drawn mesh), the
// guide (tagged "Player", its model a child box with a speaking-character
// connector), a dialogue manager, and helpers for hosts and plain boxes.
// The director is not added: each test adds it when its scene is ready.
//
// World units are metres-ish: the map mesh is 400 x 400 units, the guide's
// box 1 x 2 x 1 at the map's centre, the orbit 45 degrees down at 60 units.
// Tiles come from `tileUrl` (a loopback TileServer) or never arrive.

#include <functional>
#include <string>

#include "engine/base/log.h"
#include "engine/base/math.h"
#include "engine/mapview/camera_orbit.h"
#include "engine/mapview/map_view.h"
#include "engine/mapview/tile_set_control.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "game/dialogue/character_animation_dialogue_connector.h"
#include "game/dialogue/dialogue_manager.h"
#include "game/map/rumbal_map_setup.h"
#include "game/routes/route_guide_manager.h"
#include "game/routes/route_host_character.h"
#include "tests/support/test_world.h"

namespace kemu::test {

struct DialogueCameraWorldOptions {
  std::string tileUrl;  // "" : tiles never arrive
  float zoom = 18;      // the map's zoom before any dialogue
};

// A speaking character of the scene: its object, box and connector.
struct HablanteDePrueba {
  engine::GameObject* object = nullptr;
  engine::MeshRenderer* box = nullptr;
  CharacterAnimationDialogueConnector* connector = nullptr;
  RouteHostCharacter* host = nullptr;         // hosts only
  engine::GameObject* building = nullptr;     // hosts only: the host's parent
  CharacterDialogueRef dialogue;
};

class DialogueCameraWorld {
 public:
  static constexpr double kDt = 1.0 / 64.0;  // exact in binary
  static constexpr float kMapSize = 400;
  static constexpr engine::Vector3 kBuildingSize{8, 6, 8};

  DialogueCameraWorld();
  explicit DialogueCameraWorld(const DialogueCameraWorldOptions& options);

  // A building (a box of kBuildingSize standing on the ground at
  // `buildingCentre`) with its host, who places itself before the building's
  // +z facade and speaks a one-line dialogue of its own.
  HablanteDePrueba AddHost(const std::string& name, engine::Vector3 buildingCentre);
  // A plain box renderer (an occluder, a building, a billboard), centred at `centre`.
  engine::MeshRenderer* AddBox(const std::string& name, engine::Vector3 centre, engine::Vector3 size);
  // The route guide's target: a box building anchored at its real place
  // `metresNorth` north of the guide (world units per metre are the map's at
  // its zoom, not 1), held as the target of a route guide made on first use.
  engine::GameObject* AddTargetBuilding(float metresNorth);
  // The map set-up on the map object, started, with the map ready for input
  // (its readiness gate skipped; it moves the orbit to its own tilt and distance).
  RumbalMapSetup* AddMapSetup();
  // A dialogue of `lines` lines spoken by `speaker` ("Nubaro" is the guide's own).
  static CharacterDialogueRef Dialogo(const std::string& speaker, int lines = 1);

  void Step(double dt = kDt) { world.Step(dt); }
  void StepFor(double seconds) { world.StepFor(seconds, kDt); }
  bool StepUntil(const std::function<bool()>& done, int maxFrames) { return world.StepUntil(done, maxFrames, kDt); }

  engine::LogCapture log;  // before the world: components log until shutdown
  TestWorld world;
  engine::Camera* camera = nullptr;
  engine::GameObject* mapObject = nullptr;
  engine::MapView* map = nullptr;
  engine::TileSetControl* tiles = nullptr;
  engine::CameraOrbit* orbit = nullptr;
  engine::MeshRenderer* mapMesh = nullptr;
  engine::GameObject* player = nullptr;
  HablanteDePrueba guide;  // the guide's model under the player
  DialogueManager* dialogues = nullptr;
  RouteGuideManager* routeGuide = nullptr;  // made by AddTargetBuilding
};

}  // namespace kemu::test
