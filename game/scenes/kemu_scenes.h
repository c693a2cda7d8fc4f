#pragma once
// The scenes the build contains, by name, and the first one to load.

namespace engine {
class SceneRegistry;
}

namespace kemu {

// Until the intro video and menu scenes exist, the build starts in "Boot".
inline constexpr const char* PrimeraEscena = "Boot";

void RegisterScenes(engine::SceneRegistry& registry);

}  // namespace kemu
