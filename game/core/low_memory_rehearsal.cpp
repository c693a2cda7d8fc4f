#include "game/core/low_memory_rehearsal.h"

#include <cstdio>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/engine.h"

namespace kemu {

void InstallLowMemoryAt(engine::Engine& engine, double seconds) {
  // The hook removes itself through its own id, known only once it is added.
  auto id = std::make_shared<engine::PhaseHookId>(0);
  *id = engine.AddPhaseHook(engine::FramePhase::Input, [&engine, seconds, id] {
    if (engine.times().unscaledTime < seconds) return;
    // Listeners may add hooks, which can move this one: nothing captured is
    // read after the notification.
    engine::Engine& e = engine;
    e.RemovePhaseHook(*id);
    char at[32];
    std::snprintf(at, sizeof at, "%.1f", e.times().unscaledTime);
    engine::Log::Info(std::string("[App] Aviso de memoria baja del sistema a los ") + at + " s (--low-memory-at).");
    e.lowMemory.InvokeIsolated("[App] lowMemory");
  });
}

}  // namespace kemu
