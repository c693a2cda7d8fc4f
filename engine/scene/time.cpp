/*
 * Forwards each static call to whichever engine is current at that moment, so callers need no
 * engine reference and must not keep values across a change of engine.
 */
#include "engine/scene/time.h"

#include "engine/scene/engine.h"

namespace engine {

double Time::unscaledTime() { return Engine::Current().times().unscaledTime; }
double Time::unscaledDeltaTime() { return Engine::Current().times().unscaledDeltaTime; }
double Time::time() { return Engine::Current().times().time; }
double Time::deltaTime() { return Engine::Current().times().deltaTime; }
std::int64_t Time::frameCount() { return Engine::Current().times().frameCount; }
double Time::realtimeSinceStartup() { return Engine::Current().realtimeSinceStartup(); }
// Wall time comes from the engine's own clock object.
std::chrono::system_clock::time_point Time::utcNow() { return Engine::Current().clock().WallNow(); }

}  // namespace engine
