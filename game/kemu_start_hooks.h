#pragma once
// Every start hook of the game, registered in one place in the engine's three
// waves: resets of process-wide state, services created before the first
// scene loads, and services created after it has loaded.

namespace engine {
class Engine;
}

namespace kemu {

void RegisterStartHooks(engine::Engine& engine);

// The first wave on its own: every process-wide state of the game back as a
// fresh process has it. Test worlds run it when they start and end.
void ResetProcessState();

}  // namespace kemu
