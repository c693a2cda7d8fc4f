#pragma once
// Keeps a canvas rectangle's anchors on the device's safe area (clear of
// notches and rounded corners), following it when it changes or the screen
// turns. Offsets stay as they are, so content can keep its own insets.

#include "engine/base/math.h"
#include "engine/device/device_info.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class RectTransform;
}

namespace kemu {

class SafeAreaFitter : public engine::Component {
 public:
  // Reads the safe area and the orientation and remembers both; on a screen
  // of some size, sets the anchors to the safe area's share of the screen.
  void Apply();

  const engine::Rect& lastSafeArea() const { return _lastSafeArea; }

 protected:
  void Awake() override { Apply(); }
  void Update() override;

 private:
  engine::Ref<engine::RectTransform> _rect;
  engine::Rect _lastSafeArea;
  engine::ScreenOrientation _lastOrientation = engine::ScreenOrientation::AutoRotation;
};

}  // namespace kemu
