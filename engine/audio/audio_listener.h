#pragma once
// Where sound is heard from: the enabled listener on an active object. Its
// only state is the component's enabled flag (Component::enabled()); a scene
// shown over another enables its own listener. While none is enabled on an
// active object the mixer's buffers are silent.

#include "engine/scene/component.h"

namespace engine {

class AudioListener : public Component {
 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
