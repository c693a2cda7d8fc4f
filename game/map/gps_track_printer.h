#pragma once
// Logs what the scene's GPS service publishes: every position (with its
// accuracy and status, and whether it is the fallback) and every status
// change. It lives on a persistent object and follows whichever
// GPSLocationService is current, so it keeps printing across map scenes.

#include <cstdint>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class Engine;
}

namespace kemu {

class GPSLocationService;

class GPSTrackPrinter : public engine::Component {
 public:
  // Creates the printer on a persistent object named "GPSTrackPrinter"
  // (nothing new when one exists) and returns it.
  static GPSTrackPrinter& Create(engine::Engine& engine);

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Follow(GPSLocationService* service);
  void Unfollow();

  engine::Ref<GPSLocationService> followed_;
  std::uint64_t locationListener_ = 0;
  std::uint64_t statusListener_ = 0;
};

}  // namespace kemu
