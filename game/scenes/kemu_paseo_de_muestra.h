#pragma once
// The sample walk of the main job: stands in for route progress, which is not
// in this build yet. In the map scene it places the old town's cathedral at its
// real location, hands it to the route guide once the map is ready, starts
// guidance and reports what the guide does (route source and length,
// deviations, re-routes, errors and the arrival).

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Engine;
}

namespace kemu {

class RouteGuideManager;

class KemuPaseoDeMuestra : public engine::Component {
 public:
  // The cathedral of the sample city's old town (Monaco-Ville), at its square.
  static constexpr double CatedralLat = 43.7303;
  static constexpr double CatedralLon = 7.4224;

  // Adds the sample building, the route guide and the walk to the scene being built.
  static void Build(engine::Engine& engine);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Subscribe(RouteGuideManager& guide);
  void ReportDeviation(RouteGuideManager& guide);

  engine::Ref<RouteGuideManager> guide_;
  engine::Ref<engine::GameObject> building_;
  bool started_ = false;
  bool offRoute_ = false;
  std::uint64_t calculated_ = 0, reached_ = 0, error_ = 0;
};

}  // namespace kemu
