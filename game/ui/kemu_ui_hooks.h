#pragma once
// The two services of the core that the code-built interface calls but that
// are not in the game yet: the error vibration and the persistent object that
// hosts animations which must outlive a scene change. Each stays unset (and
// its use is skipped) until the core wires it at start-up.

#include <functional>

namespace engine {
class Component;
}

namespace kemu {

struct KemuUIHooks {
  std::function<void()> hapticoError;                        // the error vibration pattern; default none
  std::function<engine::Component*()> anfitrionPersistente;  // the persistent score keeper when it exists; default none

  static KemuUIHooks& Get();
  // Both unset again.
  static void Reset() { Get() = {}; }
};

}  // namespace kemu
