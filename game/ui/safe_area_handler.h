#pragma once
// Makes a canvas rectangle fill exactly the device's safe area (clear of
// notches and rounded corners): anchors on the safe area's share of the
// screen, offsets zero. It follows the safe area and the screen's size; an
// orientation change shows up as one of those once the screen has turned.

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
class RectTransform;
}

namespace kemu {

class SafeAreaHandler : public engine::Component {
 public:
  // Stores the safe area and the screen size; on a screen of some size,
  // fits the rectangle to the safe area.
  void Apply();

  const engine::Rect& lastSafeArea() const { return _lastSafeArea; }

 protected:
  void Awake() override;
  void Start() override { Apply(); }
  void Update() override;

 private:
  engine::Ref<engine::RectTransform> _rt;
  engine::Rect _lastSafeArea;
  engine::Vector2 _lastScreenSize;
};

}  // namespace kemu
