#pragma once
// Stepping a test world whose code talks HTTP through the shared client:
// every outstanding answer is handed over before each frame, so an exchange
// with a loopback server ends in the frame after it was sent, whatever the
// machine's speed. Only for servers that answer (or refuse) promptly.

#include <chrono>

#include "engine/net/http_client.h"
#include "tests/support/test_world.h"

namespace kemu::test {

inline void StepAfterAnswers(TestWorld& world, double dt) {
  auto& http = engine::HttpClient::Shared();
  while (http.pendingCount() > 0 && http.WaitForCompletions(std::chrono::seconds(5))) http.DeliverCompleted();
  world.Step(dt);
}

// Steps frames of `dt` until `seconds` of unscaled time have passed.
inline void RunAfterAnswersFor(TestWorld& world, double seconds, double dt) {
  const double end = world.engine().times().unscaledTime + seconds;
  while (world.engine().times().unscaledTime < end - 1e-9) StepAfterAnswers(world, dt);
}

}  // namespace kemu::test
