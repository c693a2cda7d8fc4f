#pragma once
// A test world whose backend is a TLS loopback server trusted through its CA
// file, and a component to run the backend client's routines on. Every
// answer is handed over before each frame, so an exchange ends in the frame
// after it was sent.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "game/accounts/kemu_backend_settings.h"
#include "tests/support/http_frames.h"
#include "tools/loopback/loopback_server.h"
#include "tests/support/test_world.h"

namespace kemu::test {

class ApiHost : public engine::Component {};

inline std::string LoopbackCaFile() {
  return std::string(KEMU_SOURCE_DIR) + "/tests/support/fixtures/loopback_cert.pem";
}

struct ApiWorld {
  ApiWorld() : ApiWorld(TestWorldOptions{}) {}
  explicit ApiWorld(TestWorldOptions options) : world(std::move(options)) {
    UseBackend(server.url(""));
    KemuBackendSettings::SetCaFile(LoopbackCaFile());
    object = world.engine().CreateObject("ApiHost");
    host = object->AddComponent<ApiHost>();
  }

  // Points the client at `origin` (an https address).
  static void UseBackend(const std::string& origin) {
    const std::string problem = KemuBackendSettings::SetOrigen(origin);
    if (!problem.empty()) ADD_FAILURE() << problem;
  }

  void Frame() { StepAfterAnswers(world, 1.0 / 60.0); }
  // Frames until `done` holds, at most `frames`.
  template <typename Pred>
  bool FramesUntil(Pred done, int frames = 10) {
    for (int i = 0; i < frames && !done(); ++i) Frame();
    return done();
  }

  // Declared first: it outlives the world, whose HTTP client closes its
  // pooled connections when the engine goes.
  loopback::LoopbackServer server{{.tls = true}};
  TestWorld world;
  engine::GameObject* object = nullptr;
  ApiHost* host = nullptr;
};

}  // namespace kemu::test
