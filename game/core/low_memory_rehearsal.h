#pragma once
// `kemu --low-memory-at S`: the platform's low-memory notification raised
// once, when the engine's unscaled time first reaches S seconds, so that the
// desktop run shows how the game answers a phone running short of memory.

namespace engine {
class Engine;
}

namespace kemu {

// Installs the one-shot notification; `seconds` must be above 0.
void InstallLowMemoryAt(engine::Engine& engine, double seconds);

}  // namespace kemu
